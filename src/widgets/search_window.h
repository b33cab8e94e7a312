#pragma once

#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QWidget>
#include <optional>

#include "services/search.h"

class QCheckBox;
class QCloseEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

// Finds text across all notes and lists the matching ones; choosing one emits note_activated.
// Filling the list makes the first row current without choosing it, so typing a query never
// opens a note; Enter or a click does. Down and Up in the query field move through the list.
class SearchWindow : public QWidget {
    Q_OBJECT

public:
    inline static const QString HIGHLIGHT_COLOR = QStringLiteral("#ffe36e");
    inline static const QString WINDOW_HINT =
        QStringLiteral("Искать по всем заметкам. Enter — открыть найденную.");
    // A row rule that draws nothing is handed to the plain style, which knows no padding: the
    // transparent background keeps every row, not only the selected one, in this style.
    inline static const QString LIST_STYLE = QStringLiteral(
        "QListWidget { background: #ffffff; border: 1px solid #bfbfbf; border-radius: 4px; }"
        "QListWidget::item { padding: 4px 6px; color: #1f1f1f; background: transparent; }"
        "QListWidget::item:selected { background: #ffe9a8; color: #000000; }"
        "QListWidget::item:selected:active { background: #ffe9a8; color: #000000; }");

    // Results listed at a time: more follow as the list is scrolled to its end, so a query that
    // every note matches costs no more than the rows a user can look at.
    static constexpr int ROWS_PER_BATCH = 50;

    explicit SearchWindow(QWidget* parent = nullptr);

    // Called anew on every search, so the window always searches the notes as they are now.
    void set_notes_provider(NotesProvider provider);
    void refresh();
    std::optional<qint64> current_note_id() const;
    // The query exactly as typed.
    QString current_query() const;
    bool is_regex() const;
    // Focus to the query field with its text selected, so that typing replaces it.
    void focus_query();

Q_SIGNALS:
    void note_activated(qint64 id);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _build_layout();
    void _show_records(QList<SearchResult> records);
    void _show_more();
    void _show_more_at_end();
    void _clear_results(const QString& message);
    void _choose_current();
    void _stay_on_top_unless_modal();

    QLineEdit* const _query_edit;
    QCheckBox* const _regex_check;
    QLabel* const _summary;
    QListWidget* const _results;
    QPushButton* const _close_button;
    NotesProvider _notes_provider;
    // The records of the last search; the list holds the first of them.
    QList<SearchResult> _records;
};

// A character format that sets only a background of `color`.
QTextCharFormat highlight_cursor_format(const QString& color = SearchWindow::HIGHLIGHT_COLOR);

// Replaces the editor's marks by marks of the query's matches in its current text and returns
// their number. Marks are extra selections: they never enter the document or its HTML.
int apply_highlight(QTextEdit* editor, const QString& query, bool regex = false);
