#pragma once

#include <QString>

#include "build_config.h"
#include "services/settings.h"  // APP_NAME

// Product facts shown in the About window. The author and the site are build settings; the
// version is read from the running executable, so the window cannot disagree with the file.
inline const QString APP_TAGLINE = QStringLiteral("Заметки на рабочем столе");
inline const QString APP_AUTHOR = QStringLiteral(PINVORA_APP_AUTHOR);
inline const QString APP_SITE = QStringLiteral(PINVORA_APP_SITE);
inline const QString APP_SITE_LABEL = QStringLiteral(PINVORA_APP_SITE_LABEL);

// The version shown where the executable carries none: the project version, as displayed.
extern const QString VERSION_FALLBACK;

// "1.0.1.0" → "1.0.1": one trailing ".0" part is dropped, any other version stays whole.
QString display_version(const QString& version);
// The running executable's version for display, else VERSION_FALLBACK.
QString app_version();
// "© <current year> <author>".
QString copyright_line();
namespace app_info {
// The file version of an executable as "a.b.c.d", or empty text when it has none or it cannot
// be read (the failure is logged).
QString version_from_exe(const QString& path);
}  // namespace app_info
