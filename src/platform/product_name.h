#pragma once

// The program's name, wherever it shows itself or registers with the system: titles, messages,
// the settings and data folders, the autostart entry, window classes. A literal, so that it
// joins other literals at compile time, narrow or wide: L"" PINVORA_NAME ".App".
#define PINVORA_NAME "Pinvora"
