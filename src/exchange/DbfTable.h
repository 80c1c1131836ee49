#pragma once

#include <QByteArray>
#include <QString>

// A dBase table read (and its logical flags written) through shapelib. A file that is not a dBase table,
// or holds fewer bytes than its header promises, is refused at open(); values come as the field's text,
// so numbers are parsed exactly by the caller. Errors throw StoreError naming the file.
class DbfTable
{
public:
    explicit DbfTable(QString path);
    ~DbfTable();
    DbfTable(const DbfTable &) = delete;
    DbfTable &operator=(const DbfTable &) = delete;

    void open(bool writable);
    void close();
    const QString &path() const { return m_path; }

    int recordCount() const;
    // The field's index; refused with a message naming the column when the table lacks it or its type
    // differs (type: 'C', 'N', 'D', 'L'; 0 accepts any).
    int field(const char *name, char type = 0) const;
    bool isDeleted(int record) const;
    // The field's text with blanks trimmed at both ends, in the table's own code page.
    QByteArray text(int record, int field) const;
    // Sets a logical field and forces the record to disk before returning.
    void setLogical(int record, int field, bool value);

private:
    [[noreturn]] void fail(const QString &what) const;
    QString m_path;
    void *m_dbf = nullptr; // shapelib's handle: its struct has no name to declare here
};
