#include "widgets/note_grips.h"

#include <QMouseEvent>
#include <QPainter>

#include "widgets/sticky_note.h"

namespace {

// The slim bar at the top: a handle for dragging the note, painted by the note's body.
class HeaderBar final : public QWidget {
public:
    explicit HeaderBar(StickyNote* note) : QWidget(note), _note(note) {
        setFixedHeight(28);
        setAttribute(Qt::WA_TranslucentBackground);
        // Its own arrow: without it the header shows whatever resize or text cursor the note
        // last set for the edge bands or the editor.
        setCursor(Qt::ArrowCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
        _note->begin_move(event->globalPosition().toPoint());
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!_note->moving()) return QWidget::mouseMoveEvent(event);
        _note->move_to(event->globalPosition().toPoint());
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        _note->finish_move();
        event->accept();
    }

private:
    StickyNote* _note;
};

// The grip in the bottom-right corner: resizes the note, drawn as three faint dots.
class ResizeHandle final : public QWidget {
public:
    explicit ResizeHandle(StickyNote* note) : QWidget(note), _note(note) {
        setFixedSize(14, 14);
        setCursor(Qt::SizeFDiagCursor);
        setAccessibleName(QStringLiteral("Изменить размер заметки"));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
        _note->begin_resize(event->globalPosition().toPoint());
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!_note->resizing()) return QWidget::mouseMoveEvent(event);
        _note->apply_resize(event->globalPosition().toPoint());
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (_note->finish_resize()) {
            event->accept();
        } else {
            QWidget::mouseReleaseEvent(event);
        }
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(QColor(0, 0, 0, 90), 1));
        for (int x : {3, 6, 9}) painter.drawPoint(x, 9);
    }

private:
    StickyNote* _note;
};

}  // namespace

QWidget* make_header_bar(StickyNote* note) {
    return new HeaderBar(note);
}

QWidget* make_resize_grip(StickyNote* note) {
    return new ResizeHandle(note);
}
