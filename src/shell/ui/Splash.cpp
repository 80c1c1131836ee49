/*
 * Shows a fixed-size, borderless, always-on-top frame with white text on a dark blue background:
 * title, product name, a progress line and the version line. setProgress is called by each
 * start-up stage; it forces a paint and runs pending events, so the new text shows while the main
 * thread is busy with the stage.
 */
#include "shell/ui/Splash.h"

#include "shell/VersionInfo.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

Splash::Splash(const VersionInfo &version)
    : QFrame(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_progress(new QLabel(this))
{
    setObjectName(QStringLiteral("formSplash"));
    setFrameShape(QFrame::Box);
    setLineWidth(2);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x1f, 0x3a, 0x5f));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    auto *title = new QLabel(version.fileDescription(), this);
    QFont big = title->font();
    big.setPointSize(28);
    big.setBold(true);
    title->setFont(big);
    auto *product = new QLabel(version.productName(), this);
    QFont medium = product->font();
    medium.setPointSize(13);
    product->setFont(medium);
    auto *ver = new QLabel(version.splashLine(), this);
    ver->setObjectName(QStringLiteral("labelVersion"));
    m_progress->setObjectName(QStringLiteral("labelProgress"));
    m_progress->setText(QStringLiteral("Загрузка программы ..."));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 16);
    layout->addWidget(title);
    layout->addWidget(product);
    layout->addStretch(1);
    layout->addWidget(m_progress);
    layout->addWidget(ver);
    // The size is fixed before centring, so rect() is final. Example: an available area of
    // 1920x1040 at the origin has its centre at (959, 519), and rect().center() is (229, 119), so
    // the frame moves to (730, 400).
    setFixedSize(460, 240);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void Splash::setProgress(const QString &text)
{
    m_progress->setText(text);
    // A hidden splash is not repainted, but events are still processed.
    if (isVisible())
        repaint();
    QCoreApplication::processEvents();
}

QString Splash::progress() const { return m_progress->text(); }
