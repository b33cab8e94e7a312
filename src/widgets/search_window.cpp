#include "widgets/search_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "logging_config.h"
#include "widgets/spoken_name.h"

namespace {

const ModuleLogger logger{"widgets.search_window"};

// The keys that move through the results while the query field keeps the keyboard.
bool moves_in_list(int key) {
    return key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_PageDown ||
           key == Qt::Key_PageUp;
}

QString item_text(const SearchResult& record) {
    return QStringLiteral("Заметка %1 — совпадений: %2\n%3")
        .arg(record.id)
        .arg(record.count)
        .arg(search::snippet(record.text, record.spans));
}

}  // namespace

SearchWindow::SearchWindow(QWidget* parent)
    : QWidget(parent),
      _query_edit(new QLineEdit(this)),
      _regex_check(new QCheckBox(QStringLiteral("Рег. выражение"), this)),
      _summary(new QLabel(this)),
      _results(new QListWidget(this)),
      _close_button(new QPushButton(QStringLiteral("Закрыть"), this)) {
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("Поиск по заметкам"));
    resize(420, 340);
    setMinimumWidth(360);
    _query_edit->setObjectName(QStringLiteral("queryEdit"));
    _regex_check->setObjectName(QStringLiteral("regexCheck"));
    _summary->setObjectName(QStringLiteral("summary"));
    _results->setObjectName(QStringLiteral("results"));
    _close_button->setObjectName(QStringLiteral("closeButton"));
    _build_layout();

    connect(_query_edit, &QLineEdit::textChanged, this, &SearchWindow::refresh);
    connect(_regex_check, &QCheckBox::toggled, this, &SearchWindow::refresh);
    connect(_query_edit, &QLineEdit::returnPressed, this, &SearchWindow::_choose_current);
    // Moving through the list only picks a row: opening every note on the way would pull the
    // keyboard into each of them.
    connect(_results, &QListWidget::itemActivated, this, &SearchWindow::_choose_current);
    // The first row is made current without a signal, so a click on it must choose it.
    connect(_results, &QListWidget::itemClicked, this, &SearchWindow::_choose_current);
    connect(_close_button, &QPushButton::clicked, this, &SearchWindow::hide);
    QScrollBar* scroll = _results->verticalScrollBar();
    connect(scroll, &QScrollBar::valueChanged, this, &SearchWindow::_show_more_at_end);
    connect(scroll, &QScrollBar::rangeChanged, this, &SearchWindow::_show_more_at_end);
    // Modal dialogs opened later (the colour dialog, the settings) come and go anywhere in the
    // program; the window watches for them to step back while one is open.
    qApp->installEventFilter(this);
}

void SearchWindow::_build_layout() {
    _query_edit->setPlaceholderText(QStringLiteral("Что искать…"));
    _query_edit->setClearButtonEnabled(true);
    _query_edit->setAccessibleName(QStringLiteral("Что искать"));
    _query_edit->setAccessibleDescription(
        QStringLiteral("Стрелки вниз и вверх выбирают найденную заметку, Enter открывает её."));
    _query_edit->installEventFilter(this);
    for (auto* clear : _query_edit->findChildren<QToolButton*>()) {
        clear->setAccessibleName(QStringLiteral("Очистить запрос"));
    }
    _regex_check->setAccessibleDescription(_regex_check->toolTip());
    _regex_check->setToolTip(
        QStringLiteral("Искать как регулярное выражение. Без галки запрос ищется буквально: "
                       "скобки и звёздочки не имеют особого смысла."));
    _summary->setStyleSheet(QStringLiteral("color: #666666;"));
    // An error of the expression engine can be longer than the window is wide.
    _summary->setWordWrap(true);
    _results->setStyleSheet(LIST_STYLE);
    _results->setAccessibleName(QStringLiteral("Найденные заметки"));
    _results->setWordWrap(true);
    _results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* query_row = new QHBoxLayout;
    query_row->addWidget(_query_edit);
    query_row->addWidget(_regex_check);

    auto* bottom_row = new QHBoxLayout;
    // Wrapped, so the hint stays whole in the window's narrow default width.
    auto* hint = new QLabel(WINDOW_HINT, this);
    hint->setWordWrap(true);
    bottom_row->addWidget(hint, 1);
    bottom_row->addStretch();
    bottom_row->addWidget(_close_button);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addLayout(query_row);
    layout->addWidget(_summary);
    layout->addWidget(_results, 1);
    layout->addLayout(bottom_row);
}

void SearchWindow::set_notes_provider(NotesProvider provider) {
    _notes_provider = std::move(provider);
    if (search::is_active(current_query())) refresh();
}

void SearchWindow::refresh() {
    if (!_notes_provider || !search::is_active(current_query())) {
        _clear_results(QString());
        return;
    }
    try {
        _show_records(search::find_matches(_notes_provider(), current_query(), is_regex()));
    } catch (const SearchError& error) {
        _clear_results(error.message());
    } catch (const std::exception& error) {
        // A store that cannot be read leaves an empty list; the window stays usable.
        log_exception(*logger, "Failed to search notes", error);
        _clear_results(QString());
    }
}

void SearchWindow::_clear_results(const QString& message) {
    const QSignalBlocker blocker(_results);
    _records.clear();
    _results->clear();
    _summary->setText(message);
}

void SearchWindow::_show_records(QList<SearchResult> records) {
    // Making the first row current is no choice of the user's: with the list's signals
    // blocked, typing never opens a note and the focus stays in the query field.
    const QSignalBlocker blocker(_results);
    _results->clear();
    _records = std::move(records);
    if (_records.isEmpty()) {
        _summary->setText(QStringLiteral("Ничего не найдено."));
        return;
    }
    int matches = 0;
    for (const SearchResult& record : std::as_const(_records)) matches += record.count;
    _summary->setText(
        QStringLiteral("Найдено заметок: %1, совпадений: %2").arg(_records.size()).arg(matches));
    _show_more();
    _results->setCurrentRow(0);
}

void SearchWindow::_show_more() {
    const int shown = _results->count();
    const int end = static_cast<int>(std::min<qsizetype>(_records.size(), shown + ROWS_PER_BATCH));
    for (int row = shown; row < end; ++row) {
        const SearchResult& record = _records[row];
        auto* item = new QListWidgetItem(item_text(record), _results);
        item->setData(Qt::UserRole, record.id);
        item->setData(Qt::AccessibleTextRole, QStringLiteral("%1, совпадений: %2")
                                                  .arg(note_spoken_name(record.text))
                                                  .arg(record.count));
    }
}

void SearchWindow::_show_more_at_end() {
    const QScrollBar* scroll = _results->verticalScrollBar();
    if (_results->isVisible() && _results->count() < _records.size() &&
        scroll->value() >= scroll->maximum()) {
        _show_more();
    }
}

void SearchWindow::_choose_current() {
    if (const std::optional<qint64> id = current_note_id()) Q_EMIT note_activated(*id);
}

std::optional<qint64> SearchWindow::current_note_id() const {
    const QListWidgetItem* item = _results->currentItem();
    if (!item) return std::nullopt;
    return item->data(Qt::UserRole).toLongLong();
}

QString SearchWindow::current_query() const {
    return _query_edit->text();
}

bool SearchWindow::is_regex() const {
    return _regex_check->isChecked();
}

void SearchWindow::focus_query() {
    _query_edit->setFocus(Qt::OtherFocusReason);
    _query_edit->selectAll();
}

void SearchWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
}

void SearchWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool SearchWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _query_edit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (moves_in_list(key->key()) && _results->count() > 0) {
            QApplication::sendEvent(_results, key);
            return true;
        }
    }
    const bool shown_or_hidden = event->type() == QEvent::Show || event->type() == QEvent::Hide;
    if (shown_or_hidden && watched->isWidgetType()) {
        const auto* widget = static_cast<QWidget*>(watched);
        if (widget != this && widget->isWindow() && widget->windowModality() != Qt::NonModal) {
            // Once the event is handled, the application knows which modal window is active.
            QTimer::singleShot(0, this, &SearchWindow::_stay_on_top_unless_modal);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Always on top, the window would cover a modal dialog opened after it, which the user must
// answer before anything else; while one is open, the window is an ordinary one.
void SearchWindow::_stay_on_top_unless_modal() {
    const bool on_top = QApplication::activeModalWidget() == nullptr;
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on_top) return;
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on_top);  // hides the window
    if (!shown) return;
    // Shown again without taking the focus from the dialog.
    setAttribute(Qt::WA_ShowWithoutActivating);
    show();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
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
        pattern = search::compile_query(query, regex);
    } catch (const SearchError&) {
        return 0;  // an invalid query simply marks nothing
    }
    if (!pattern) return 0;

    // The document's plain text has one character per document position, so spans are
    // document positions as they stand.
    QTextDocument* document = editor->document();
    const QTextCharFormat format = highlight_cursor_format();
    QList<QTextEdit::ExtraSelection> marks;
    for (const Span& span : search::find_matched_spans(document->toPlainText(), pattern)) {
        QTextCursor cursor(document);
        cursor.setPosition(static_cast<int>(span.start));
        cursor.setPosition(static_cast<int>(span.end), QTextCursor::KeepAnchor);
        marks.append({cursor, format});
    }
    editor->setExtraSelections(marks);
    return static_cast<int>(marks.size());
}
