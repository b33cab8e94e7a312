// The search window: opened from the tray or the hotkey, it reveals the chosen note.
#include <QTimer>

#include "app/app.h"
#include "logging_config.h"
#include "services/search_cache.h"
#include "widgets/search_window.h"
#include "widgets/sticky_note.h"

namespace {
const ModuleLogger logger{"app.app"};

// Long enough for the notes to be shown first: the preparation never competes with the start.
constexpr int PREPARE_SEARCH_DELAY_MS = 2000;
}  // namespace

void App::_prepare_search_when_idle() {
    QTimer::singleShot(PREPARE_SEARCH_DELAY_MS, this, [this] {
        if (_quitting) return;
        run_logged(*logger, "Failed to prepare the search", [this] {
            // The preparation reads every note's markup too: the start is through after it.
            _search_texts.prepare([this] {
                QMetaObject::invokeMethod(this, [this] {
                    _search_prepared = true;
                    _start_step_done();
                });
            });
        });
    });
}

void App::open_search() {
    SearchWindow* window = _ensure_search_window();
    window->show();
    window->raise();
    window->activateWindow();
    window->focus_query();
    window->refresh();
}

SearchWindow* App::_ensure_search_window() {
    if (!_search_window) {
        _search_window = std::make_unique<SearchWindow>();
        _search_window->set_notes_provider(stored_notes_provider(_search_texts));
        connect(_search_window.get(), &SearchWindow::note_activated, this, [this](qint64 id) {
            run_logged(*logger, "Failed to open note " + std::to_string(id) + " from search",
                       [&] { _focus_note(id); });
        });
    }
    return _search_window.get();
}

void App::_focus_note(qint64 id) {
    StickyNote* window = nullptr;
    try {
        window = _manager.window_for(id);
    } catch (const DatabaseClosedError&) {
        return;
    }
    if (window == nullptr) {
        logger->info("Note {} from search results no longer exists", id);
        return;
    }
    window->reveal();
    const QString query = _search_window ? _search_window->current_query() : QString();
    const bool regex = _search_window && _search_window->is_regex();
    if (window->highlight(query, regex) == 0) window->clear_highlight();
}
