#pragma once

#include <QDir>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

class QAction;
class QMainWindow;
class QWidget;

// Opens, one after another, every window and dialog that the main window's menus open for the logged-in
// user, saves a picture of the whole screen with it, closes it and goes on; the program ends after the
// last. Each picture is listed in `windows.tsv` (file, menu path, window title) for the index the gallery
// script makes. Runs on a throw-away shop: the actions do what they do.
class WindowGallery : public QObject
{
    Q_OBJECT
public:
    WindowGallery(QMainWindow &main, const QString &dir, QObject *parent = nullptr);
    void start();

private:
    struct Entry
    {
        QAction *action = nullptr;
        QString path; // "Отчеты → Остаток на складе"
    };
    void collect(const QList<QAction *> &actions, const QString &path);
    void next();
    void capture(int depth);
    QWidget *openedWindow() const;
    void save(const QString &file, const QString &path, const QString &title);

    QMainWindow &m_main;
    QDir m_dir;
    QList<Entry> m_entries;
    int m_index = -1;
    QSet<QWidget *> m_before;
};
