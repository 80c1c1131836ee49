/*
 * Shows a modal, frameless, translucent message window shaped as a rounded box with a triangular
 * tail pointing at a control. The constructor lays out the icon, text and OK button, then place()
 * sizes the window to the content plus the tail height and puts it above or below the control.
 * paintEvent() draws the outline from the m_tailAtBottom and m_tailX values that place() stored.
 * ShowBalloon runs one window modally and returns when it closes.
 */
#include "catalogue/ui/Balloon.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {
constexpr int Tail = 16;   // height of the tail
constexpr int Radius = 10;
} // namespace

BalloonWindow::BalloonWindow(const QString &text, BalloonKind kind, QWidget *control)
    : QDialog(control ? control->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint)
    , m_text(text)
{
    // Lets the area outside the painted rounded path stay transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    auto *icon = new QLabel(this);
    const QStyle::StandardPixmap sp = kind == BalloonKind::Warning ? QStyle::SP_MessageBoxWarning
                                                                   : QStyle::SP_MessageBoxInformation;
    icon->setPixmap(style()->standardIcon(sp).pixmap(32, 32));
    // Carriage returns become line breaks in the label.
    auto *label = new QLabel(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')), this);
    label->setObjectName(QStringLiteral("balloonText"));
    label->setWordWrap(true);
    label->setMaximumWidth(420);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    place(control);
}

void BalloonWindow::place(QWidget *control)
{
    adjustSize();
    if (!control)
        return;
    const QSize body = sizeHint();
    const QRect target(control->mapToGlobal(QPoint(0, 0)), control->size());
    const QRect screen = (control->screen() ? control->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    const int h = body.height() + Tail;
    // Above only when the whole window, tail included, fits between the screen top and the
    // control's top edge.
    m_tailAtBottom = target.top() - h >= screen.top();
    // The box starts 30 px left of the control's centre, matching the default tail offset, and is
    // then clamped to the screen.
    int x = target.center().x() - 30;
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() - body.width()));
    // The tail is kept at least Radius + Tail (26) from either edge so it never meets a rounded
    // corner. Example: box width 300 and tail offset 30 stay 30; an offset of 20 is raised to 26.
    m_tailX = std::clamp(target.center().x() - x, Radius + Tail, std::max(Radius + Tail, body.width() - Radius - Tail));
    const int y = m_tailAtBottom ? target.top() - h : target.bottom();
    // The tail strip is reserved as a margin on the tail's side so the layout stays inside the
    // box.
    setContentsMargins(0, m_tailAtBottom ? 0 : Tail, 0, m_tailAtBottom ? Tail : 0);
    resize(body.width(), h);
    move(x, y);
}

void BalloonWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half-pixel offsets put the 1-px pen on pixel centres so the edges are sharp.
    const QRectF body = m_tailAtBottom ? QRectF(0.5, 0.5, width() - 1, height() - Tail - 1)
                                       : QRectF(0.5, Tail + 0.5, width() - 1, height() - Tail - 1);
    QPainterPath path;
    path.addRoundedRect(body, Radius, Radius);
    QPolygonF tail;
    if (m_tailAtBottom)
        tail << QPointF(m_tailX - Tail / 2.0, body.bottom() - 1) << QPointF(m_tailX, height() - 0.5)
             << QPointF(m_tailX + Tail / 2.0, body.bottom() - 1);
    else
        tail << QPointF(m_tailX - Tail / 2.0, body.top() + 1) << QPointF(m_tailX, 0.5)
             << QPointF(m_tailX + Tail / 2.0, body.top() + 1);
    QPainterPath tailPath;
    tailPath.addPolygon(tail);
    // Uniting the paths draws one outline, without a line where the tail joins the box.
    path = path.united(tailPath);
    p.setPen(QPen(palette().color(QPalette::Dark), 1));
    p.setBrush(palette().color(QPalette::ToolTipBase));
    p.drawPath(path);
}

void ShowBalloon(const QString &text, BalloonKind kind, QWidget *control)
{
    BalloonWindow balloon(text, kind, control);
    balloon.exec();
}
