#include "widgets/search_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QVBoxLayout>

#include "logging_config.h"

namespace {

const ModuleLogger logger{"widgets.search_window"};

QString item_text(const SearchResult& record) {
    return QStringLiteral("Заметка %1 — совпадений: %2\n%3")
        .arg(record.id)
        .arg(record.count)
        .arg(record.snippet);
}

}  // namespace

SearchWindow::SearchWindow(QWidget* parent)
    : QWidget(parent),
      query_edit(new QLineEdit(this)),
      regex_check(new QCheckBox(QStringLiteral("Рег. выражение"), this)),
      summary(new QLabel(this)),
      results(new QListWidget(this)),
      close_button(new QPushButton(QStringLiteral("Закрыть"), this)) {
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("Поиск по заметкам"));
    resize(420, 340);
    setMinimumWidth(360);
    _build_layout();

    connect(query_edit, &QLineEdit::textChanged, this, &SearchWindow::refresh);
    connect(regex_check, &QCheckBox::toggled, this, &SearchWindow::refresh);
    connect(query_edit, &QLineEdit::returnPressed, this, &SearchWindow::_choose_current);
    connect(results, &QListWidget::currentRowChanged, this, &SearchWindow::_choose_current);
    connect(results, &QListWidget::itemActivated, this, &SearchWindow::_choose_current);
    // The first row is made current without a signal, so a click on it must choose it.
    connect(results, &QListWidget::itemClicked, this, &SearchWindow::_choose_current);
    connect(close_button, &QPushButton::clicked, this, &SearchWindow::hide);
}

void SearchWindow::_build_layout() {
    query_edit->setPlaceholderText(QStringLiteral("Что искать…"));
    query_edit->setClearButtonEnabled(true);
    regex_check->setToolTip(
        QStringLiteral("Искать как регулярное выражение. Без галки запрос ищется буквально: "
                       "скобки и звёздочки не имеют особого смысла."));
    summary->setStyleSheet(QStringLiteral("color: #666666;"));
    results->setStyleSheet(LIST_STYLE);
    results->setWordWrap(true);
    results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* query_row = new QHBoxLayout;
    query_row->addWidget(query_edit);
    query_row->addWidget(regex_check);

    auto* bottom_row = new QHBoxLayout;
    // Wrapped, so the hint stays whole in the window's narrow default width.
    auto* hint = new QLabel(WINDOW_HINT, this);
    hint->setWordWrap(true);
    bottom_row->addWidget(hint, 1);
    bottom_row->addStretch();
    bottom_row->addWidget(close_button);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addLayout(query_row);
    layout->addWidget(summary);
    layout->addWidget(results, 1);
    layout->addLayout(bottom_row);
}

void SearchWindow::set_notes_provider(NotesProvider provider) {
    _notes_provider = std::move(provider);
    if (is_active(current_query())) refresh();
}

void SearchWindow::refresh() {
    if (!_notes_provider || !is_active(current_query())) {
        _clear_results(QString());
        return;
    }
    try {
        const std::vector<Note> notes = _notes_provider();
        const QList<SearchResult> records =
            match_notes(notes, current_query(), is_regex(),
                        [this](const Note& note) { return _plain_texts.plain_text(note); });
        _plain_texts.retain(notes);
        _show_records(records);
    } catch (const SearchError& error) {
        _clear_results(error.message());
    } catch (const std::exception& error) {
        // A store that cannot be read leaves an empty list; the window stays usable.
        log_exception(*logger, "Failed to search notes", error);
        _clear_results(QString());
    }
}

void SearchWindow::_clear_results(const QString& message) {
    const QSignalBlocker blocker(results);
    results->clear();
    summary->setText(message);
}

void SearchWindow::_show_records(const QList<SearchResult>& records) {
    // Making the first row current is no choice of the user's: with the list's signals
    // blocked, typing never opens a note and the focus stays in the query field.
    const QSignalBlocker blocker(results);
    results->clear();
    if (records.isEmpty()) {
        summary->setText(QStringLiteral("Ничего не найдено."));
        return;
    }
    int matches = 0;
    for (const SearchResult& record : records) {
        auto* item = new QListWidgetItem(item_text(record), results);
        item->setData(Qt::UserRole, record.id);
        matches += record.count;
    }
    summary->setText(
        QStringLiteral("Найдено заметок: %1, совпадений: %2").arg(records.size()).arg(matches));
    results->setCurrentRow(0);
}

void SearchWindow::_choose_current() {
    if (const std::optional<qint64> id = current_note_id()) Q_EMIT note_activated(*id);
}

std::optional<qint64> SearchWindow::current_note_id() const {
    const QListWidgetItem* item = results->currentItem();
    if (!item) return std::nullopt;
    return item->data(Qt::UserRole).toLongLong();
}

QString SearchWindow::current_query() const {
    return query_edit->text();
}

bool SearchWindow::is_regex() const {
    return regex_check->isChecked();
}

void SearchWindow::focus_query() {
    query_edit->setFocus(Qt::OtherFocusReason);
    query_edit->selectAll();
}

void SearchWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
}

QTextCharFormat highlight_cursor_format(const QString& color) {
    QTextCharFormat format;
    format.setBackground(QColor(color));
    return format;
}

int apply_highlight(QTextEdit* editor, const QString& query, bool regex) {
    editor->setExtraSelections({});
    std::optional<QRegularExpression> pattern;
    try {
        pattern = compile_query(query, regex);
    } catch (const SearchError&) {
        return 0;  // an invalid query simply marks nothing
    }
    if (!pattern) return 0;

    // The document's plain text has one character per document position, so spans are
    // document positions as they stand.
    QTextDocument* document = editor->document();
    const QTextCharFormat format = highlight_cursor_format();
    QList<QTextEdit::ExtraSelection> marks;
    for (const Span& span : find_matched_spans(document->toPlainText(), pattern)) {
        QTextCursor cursor(document);
        cursor.setPosition(static_cast<int>(span.start));
        cursor.setPosition(static_cast<int>(span.end), QTextCursor::KeepAnchor);
        marks.append({cursor, format});
    }
    editor->setExtraSelections(marks);
    return static_cast<int>(marks.size());
}
