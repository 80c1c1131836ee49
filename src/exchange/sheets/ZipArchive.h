#pragma once

#include "exchange/sheets/SheetReader.h"

#include <QByteArray>
#include <QString>

struct zip;
struct zip_file;

// A zip container read member by member, inflating as the caller reads, within ZipLimits. Every refusal
// is a UserError: "Файл <name> повреждён или небезопасен: <reason>".
class ZipArchive
{
public:
    ZipArchive(const QString &path, const ZipLimits &limits);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool has(const QString &member) const;
    qint64 sizeOf(const QString &member) const;
    // The whole member; meant for the small ones (the workbook, the list of its sheets).
    QByteArray readAll(const QString &member, qint64 cap = 64 << 20);

    // Streaming one member at a time: open, then read until an empty block.
    void openMember(const QString &member);
    QByteArray readBlock(qint64 size = 256 << 10);
    void closeMember();

    [[noreturn]] void refuse(const QString &reason) const;
    static QString refusal(const QString &path, const QString &reason);

private:
    qint64 index(const QString &member) const;
    QString m_path;
    ZipLimits m_limits;
    zip *m_zip = nullptr;
    zip_file *m_file = nullptr;
    qint64 m_declared = 0, m_inflated = 0, m_packed = 0;
};
