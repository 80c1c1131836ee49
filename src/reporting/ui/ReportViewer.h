#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTextDocument;

// A text report (or a text file an export wrote) as the user sees it once it is written: the file's
// lines in a fixed-width font, decoded from Windows-1251, with its path, a search (Ctrl+F, F3 for the next
// place, Shift+F3 for the previous), printing through the print dialog of the printed documents, and,
// where the desktop has a program for text files, "Открыть в редакторе". Esc closes it.
class ReportViewer : public QDialog
{
    Q_OBJECT
public:
    explicit ReportViewer(QWidget *parent = nullptr);

    // Shows the file: the viewer already showing it reads it again and comes forward, otherwise a new one
    // opens over `owner`'s window (and is deleted when closed).
    static ReportViewer *showFile(const QString &path, QWidget *owner);

    // Reads the file; a file that cannot be read shows why in place of its lines. False then.
    bool load(const QString &path);
    const QString &path() const { return m_path; }
    QString text() const;

    // Selects the next place of `text` after the cursor (before it when `forward` is false), going round
    // the end; false, and the note "Не найдено", when the report does not hold it.
    bool find(const QString &text, bool forward = true);

    // Whether the desktop opens files with their own program (a desktop session with xdg-open on Unix).
    static bool desktopOpensFiles();
    // Replaces the check, e.g. in tests.
    static void setDesktopCheck(std::function<bool()> check);
    // The status bar's note after a file was written.
    static QString writtenText(const QString &path);

    // The report laid out for paper: the fixed-width font made small enough for the widest line to fit
    // the width of an A4 page, as far as it stays readable.
    std::unique_ptr<QTextDocument> printDocument() const;

    QPlainTextEdit *textView() const { return m_view; }
    QLineEdit *findEdit() const { return m_find; }
    QLabel *pathLabel() const { return m_pathLabel; }
    QLabel *findNote() const { return m_note; }

    QAction *actionFind = nullptr;
    QAction *actionFindNext = nullptr;
    QAction *actionFindPrevious = nullptr;
    QAction *actionPrint = nullptr;
    QAction *actionOpenInEditor = nullptr;
    QAction *actionClose = nullptr;

private:
    void print();
    void openInEditor();
    int longestLine() const;

    QString m_path;
    QPlainTextEdit *m_view = nullptr;
    QLineEdit *m_find = nullptr;
    QLabel *m_pathLabel = nullptr;
    QLabel *m_note = nullptr;
};
