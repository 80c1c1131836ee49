#pragma once

#include "shell/ActingUser.h"
#include "store/Money.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

struct PriceImportResult;

class CliContext;
class ReportProject;

// Option readers shared by the commands. Each throws UserError with a one-line text naming the option.

// The user a command acts as: --user NAME, the password from DETALIX_PASSWORD or a prompt (never from the
// command line). His level decides what the core operation lets him do.
ActingUser cliUser(CliContext &ctx);
// The option's text; a missing or empty option is an error.
QString cliRequired(CliContext &ctx, const char *option);
// A whole number; a missing option gives the default when there is one.
qint64 cliInt(CliContext &ctx, const char *option, std::optional<qint64> defaultValue = std::nullopt);
// A date dd.MM.yyyy; a missing option gives the default when there is one.
QDate cliDate(CliContext &ctx, const char *option, std::optional<QDate> defaultValue = std::nullopt);
// An amount in the regional form ("1 234,56"; "." accepted too).
Money cliMoney(CliContext &ctx, const char *option, std::optional<Money> defaultValue = std::nullopt);

// --client ID of an existing client (client 0, the shop itself, included).
qint64 cliClient(CliContext &ctx);

// Questions of an operation are answered Yes by --yes; without it the question is printed, answered No,
// and the command is expected to change nothing and exit 1.
using CliConfirm = std::function<bool(const QString &question)>;
CliConfirm cliConfirm(CliContext &ctx);

// Opens the report project of the program directory (else the one installed with the program).
void cliOpenReportProject(CliContext &ctx, ReportProject &project);

// Texts of the core are written for message boxes, where CR breaks a line; on the terminal each text must
// stay one line, so that scripts can read the output line by line.
QString cliOneLine(QString text);
// The counters of a price list load, one per line, then its stop as an error: the same for the UNI file and
// the supplier's own spreadsheet.
void cliReportPriceImport(CliContext &ctx, const PriceImportResult &result, const QString &errorLog);
// "Предупреждение: TEXT" on stderr, flushed so that it comes before what the command prints next.
void cliWarn(CliContext &ctx, const QString &text);

// Fills the report's parameters and queries for the document with the keys. Queries that fail to open
// are warned about: the document still prints, as in the window.
void cliPrepareDocument(CliContext &ctx, ReportProject &project, const QString &report,
                        const QVariantMap &keys, const QHash<QString, QString> &parameters = {});

// Whether --params may come with --pdf (the list printed, then the file written) or is a dry run instead.
enum class CliParams { AlongsidePdf, InsteadOfPdf };

// A `doc` kind: prints the report with the keys to the --pdf file, or with --params shows through
// `listParameters` what the document would get.
void cliPrintDocument(CliContext &ctx, const QString &report, const QVariantMap &keys, CliParams mode,
                      const std::function<void(const ReportProject &)> &listParameters);
