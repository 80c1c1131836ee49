/*
 * Prints label sets to PDF and checks them with outside tools. decoded rasterises each page with
 * pdftoppm at 200 dpi, runs zbarimg over every page image and returns the sorted codes it reads.
 * The fixture skips when either tool is missing and holds four labels: 13-digit, 8-digit and text
 * codes, one label with an overlong name. The tests compare decoded codes and page counts across
 * sheet and single-label layouts and expect UserError for a bad check digit or an unwritable path.
 * A last test saves LabelLayout to Config, reads it back, and checks the fallback for out-of-range
 * values.
 */
#include "documents/labels/BarcodeLabels.h"
#include "shell/Config.h"
#include "store/StoreError.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The codes a decoder reads from every page of the PDF, rendered as a printer would at 200 dpi.
QStringList decoded(const QString &pdf, const QString &dir)
{
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"), pdf,
                  dir + QStringLiteral("/page")});
    // EXPECT rather than ASSERT, since this function returns a value; a failed render yields fewer
    // codes, and the caller's comparison shows it.
    EXPECT_TRUE(render.waitForFinished(60000));
    EXPECT_EQ(render.exitCode(), 0);
    QStringList codes;
    // Page images share the page prefix given to pdftoppm, so only this case's images are picked
    // up.
    for (const QString &png : QDir(dir).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name)) {
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"),
                   {QStringLiteral("-q"), QStringLiteral("--raw"), dir + QLatin1Char('/') + png});
        EXPECT_TRUE(zbar.waitForFinished(60000));
        // With --raw each code is printed bare on its own line, and blank lines and surrounding
        // spaces are dropped.
        for (const QString &line : QString::fromUtf8(zbar.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                codes << line.trimmed();
    }
    // Sorting makes the result independent of the page and position each code was printed at.
    codes.sort();
    return codes;
}

} // namespace

class BarcodeLabelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            GTEST_SKIP() << "zbarimg or pdftoppm is not installed";
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
    const QList<LabelItem> items{
        {QStringLiteral("OC 90"),
         QStringLiteral("Фильтр масляный с очень длинным названием, которое не влезает"),
         QStringLiteral("131,50 грн."), QStringLiteral("4820000000017")},
        {QStringLiteral("H7"), QStringLiteral("Лампа"), QStringLiteral("95,00 грн."),
         QStringLiteral("96385074")},
        {QStringLiteral("W 712/75"), QStringLiteral("Фильтр"), QStringLiteral("1 380,00 грн."),
         QStringLiteral("BOX-712/75")},
        {QStringLiteral("S1"), QStringLiteral("Свой"), QStringLiteral("10,00 грн."),
         QStringLiteral("2000000000015")},
    };
};

TEST_F(BarcodeLabelsTest, PrintedLabelsScanBackToTheirCodes)
{
    struct Case
    {
        const char *name;
        LabelLayout layout;
        int pages;
    };
    LabelLayout sheet;
    sheet.columns = 2;
    sheet.rows = 2;
    LabelLayout single;
    single.mode = LabelLayout::Mode::Single;
    single.singleMm = QSizeF(58, 40);
    LabelLayout crowded; // the default 3 x 8 sheet
    // The 2 x 2 sheet holds all four labels on one page. Single mode prints one 58 x 40 mm label
    // per page, so four pages. The default layout fits all four on one page.
    for (const Case &c : {Case{"sheet", sheet, 1}, Case{"single", single, 4}, Case{"crowded", crowded, 1}}) {
        SCOPED_TRACE(c.name);
        // Each case gets its own subdirectory, so page images from one case are neither decoded
        // nor counted in the next.
        const QString sub = dir.filePath(QString::fromLatin1(c.name));
        QDir().mkpath(sub);
        const QString pdf = sub + QStringLiteral("/labels.pdf");
        BarcodeLabels::writePdf(items, c.layout, pdf);
        QStringList want;
        for (const LabelItem &i : items)
            want << i.code;
        want.sort();
        EXPECT_EQ(decoded(pdf, sub), want);
        EXPECT_EQ(QDir(sub).entryList({QStringLiteral("page*.png")}, QDir::Files).size(), c.pages);
    }
}

TEST_F(BarcodeLabelsTest, RefusesWhatCannotBeDrawnOrWritten)
{
    // An EAN with a wrong check digit never reaches paper as another number.
    EXPECT_THROW(BarcodeLabels::writePdf({{QStringLiteral("X"), {}, {}, QStringLiteral("4820000000010")}}, {},
                                         dir.filePath(QStringLiteral("bad.pdf"))),
                 UserError);
    // A path under a directory that does not exist must fail as UserError, and the write does not
    // count as a success.
    EXPECT_THROW(BarcodeLabels::writePdf(items, {}, dir.filePath(QStringLiteral("no/such/dir/x.pdf"))),
                 UserError);
}

TEST(LabelLayout, SettingsRoundTripAndFallBack)
{
    Config config;
    LabelLayout l;
    l.mode = LabelLayout::Mode::Single;
    l.columns = 4;
    l.rows = 10;
    l.singleMm = QSizeF(100, 50);
    l.save(config);
    const LabelLayout back = LabelLayout::fromConfig(config);
    EXPECT_EQ(back.mode, LabelLayout::Mode::Single);
    EXPECT_EQ(back.columns, 4);
    EXPECT_EQ(back.rows, 10);
    EXPECT_EQ(back.singleMm, QSizeF(100, 50));
    // Zero columns and a 5000 mm width are out of range, so fromConfig falls back to 3 columns and
    // 58 x 40 mm.
    config.setValue(QStringLiteral("LabelColumns"), 0);
    config.setValue(QStringLiteral("LabelWidthMm"), 5000);
    EXPECT_EQ(LabelLayout::fromConfig(config).columns, 3);
    EXPECT_EQ(LabelLayout::fromConfig(config).singleMm, QSizeF(58, 40));
}
