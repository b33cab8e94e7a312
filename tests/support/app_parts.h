#pragma once

#include <QAction>
#include <QApplication>
#include <QMenu>

#include "app/app.h"
#include "services/hotkeys.h"
#include "widgets/search_window.h"

// The parts of the controller a test reaches by their object names: the tray menu's entries,
// which it chooses as a person does, the note manager, and the hotkeys, which it hands the
// presses the system would report.

inline QAction* tray_entry(const App& app, const char* name) {
    return app.tray_menu()->findChild<QAction*>(QLatin1String(name));
}

// Chooses the tray menu's entry `name` ("exportJson", "toggleNotes", …).
inline void run_tray_entry(const App& app, const char* name) {
    tray_entry(app, name)->trigger();
}

inline NoteManager& notes_of(const App& app) {
    return *app.findChild<NoteManager*>(QStringLiteral("notes"));
}

inline GlobalHotkeys& hotkeys_of(const App& app) {
    return *app.findChild<GlobalHotkeys*>(QStringLiteral("hotkeys"));
}

// The search window once it has been opened; null before.
inline SearchWindow* open_search_window() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<SearchWindow*>(widget)) return window;
    }
    return nullptr;
}
