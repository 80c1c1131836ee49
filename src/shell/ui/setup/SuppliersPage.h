#pragma once

#include <QWidget>

class Dialogs;
class DirectoryModel;
class DirectoryPage;
class QCheckBox;
class QDataWidgetMapper;
class QListView;
class Store;

// The page "Поставщики": a read-only list of supplier names beside the fields of the chosen supplier,
// with the navigator of DirectoryPage (nothing is written before "Сохранить").
class SuppliersPage : public QWidget
{
    Q_OBJECT
public:
    SuppliersPage(Store &store, Dialogs &dialogs, QWidget *parent = nullptr);

    DirectoryPage *directory() const { return m_directory; }
    QListView *list() const { return m_list; }
    QWidget *field(const QString &column) const;
    QCheckBox *showBox() const { return m_show; }

private:
    void currentChanged(int row);
    DirectoryPage *m_directory = nullptr;
    DirectoryModel *m_model = nullptr;
    QListView *m_list = nullptr;
    QDataWidgetMapper *m_mapper = nullptr;
    QCheckBox *m_show = nullptr;
};
