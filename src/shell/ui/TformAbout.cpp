/*
 * Builds the modal about dialog. A form shows the name and version. The comment appears either as
 * escaped plain text or as a link opened with the desktop's default handler. The history HTML file
 * is shown in a HistoryBrowser that follows no link and serves only images from the file's own
 * folder.
 */
#include "shell/ui/TformAbout.h"

#include "shell/AboutInfo.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The history pane shows the page's text and pictures beside it, nothing else: no link is followed and
// no resource outside the page's own folder is loaded.
class HistoryBrowser : public QTextBrowser
{
public:
    HistoryBrowser(QString folder, QWidget *parent)
        : QTextBrowser(parent)
        , m_folder(std::move(folder))
    {
        // A clicked link is not navigated to, inside or outside the pane.
        setOpenLinks(false);
        setOpenExternalLinks(false);
        setReadOnly(true);
    }

    // Every non-image resource, such as a style sheet, is refused; with no folder (no history
    // file) nothing is loaded.
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (type != QTextDocument::ImageResource || m_folder.isEmpty())
            return {};
        // A relative name resolves against the folder, so "img/a.png" becomes folder/img/a.png; an
        // absolute URL such as http stays as it is and fails the local-file test.
        const QUrl resolved = QUrl::fromLocalFile(m_folder + QLatin1Char('/')).resolved(name);
        if (!resolved.isLocalFile())
            return {};
        // Resolving removes "../" segments, so a name that climbs out of the folder ends up
        // outside it and fails the prefix test.
        const QString path = QFileInfo(resolved.toLocalFile()).absoluteFilePath();
        // The trailing slash keeps a sibling folder such as "/docs2" from passing as "/docs".
        if (!path.startsWith(m_folder + QLatin1Char('/')))
            return {};
        QFile f(path);
        // A file that cannot be opened gives an empty value, and that image is not shown.
        return f.open(QIODevice::ReadOnly) ? QVariant(f.readAll()) : QVariant();
    }

private:
    QString m_folder;
};

} // namespace

TformAbout::TformAbout(const AboutInfo &info, QWidget *parent)
    : QDialog(parent)
    , m_comment(new QLabel(this))
{
    setObjectName(QStringLiteral("TformAbout"));
    setWindowTitle(QStringLiteral("Информация о программе"));
    setModal(true);
    resize(560, 480);

    auto *picture = new QLabel(this);
    picture->setPixmap(windowIcon().pixmap(48, 48));
    auto *form = new QFormLayout;
    auto *name = new QLabel(info.productName, this);
    name->setObjectName(QStringLiteral("lblName"));
    auto *version = new QLabel(info.versionLine, this);
    version->setObjectName(QStringLiteral("lblVersion"));
    form->addRow(QStringLiteral("Название"), name);
    form->addRow(QStringLiteral("Версия"), version);
    m_comment->setObjectName(QStringLiteral("lblComments"));
    if (info.link.isEmpty()) {
        // Escaping makes the comment show literally, even when it contains markup the label would
        // otherwise read as rich text.
        m_comment->setText(info.comment.toHtmlEscaped());
    } else {
        // Both the address and the text are escaped, so a quote or angle bracket cannot break the
        // anchor.
        m_comment->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(info.link.toHtmlEscaped(), info.comment.toHtmlEscaped()));
        m_comment->setCursor(Qt::PointingHandCursor);
        m_comment->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        connect(m_comment, &QLabel::linkActivated, this, [](const QString &url) { QDesktopServices::openUrl(QUrl(url)); });
    }
    form->addRow(QString(), m_comment);

    // With no history file the folder stays empty, so the browser loads no images and no file is
    // read.
    const QString folder = info.historyFile.isEmpty() ? QString() : QFileInfo(info.historyFile).absolutePath();
    m_history = new HistoryBrowser(folder, this);
    m_history->setObjectName(QStringLiteral("history"));
    QFile history(info.historyFile);
    // A missing or unreadable file leaves the pane empty; the contents are read as UTF-8.
    if (!info.historyFile.isEmpty() && history.open(QIODevice::ReadOnly))
        m_history->setHtml(QString::fromUtf8(history.readAll()));

    auto *legend = new QLabel(AboutInfo::legend(), this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(form, 1);
    layout->addLayout(top);
    layout->addWidget(m_history, 1);
    layout->addWidget(legend);
    layout->addWidget(buttons);
}
