#include "shell/ui/WindowManners.h"
#include "ShellTestSupport.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A window with a field before and after a date, as the header of an invoice has them.
struct DateForm
{
    DateForm()
    {
        WindowManners::install();
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(date);
        layout->addWidget(after);
        date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        date->setDate(QDate(2026, 3, 15));
        window.show();
        window.activateWindow();
    }
    QDialog window;
    QLineEdit *before = new QLineEdit(&window);
    QDateEdit *date = new QDateEdit(&window);
    QLineEdit *after = new QLineEdit(&window);
};

void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
}

} // namespace

// Tab walked day, month and year, so the value meant for the next field landed in the date.
TEST(WindowManners, TabLeavesADateFieldWhoseSectionsTheSeparatorStillWalks)
{
    DateForm f;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
    f.before->setFocus();
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), f.date);
    EXPECT_EQ(f.date->currentSection(), QDateTimeEdit::DaySection);
    // A date typed with its separators lands in its sections, whether the digits filled a section or not.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("20."));
    EXPECT_EQ(f.date->currentSection(), QDateTimeEdit::MonthSection);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4."));
    EXPECT_EQ(f.date->currentSection(), QDateTimeEdit::YearSection);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2027"));
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    EXPECT_EQ(f.date->currentSection(), QDateTimeEdit::MonthSection); // the arrows walk back into the month
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f.after);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
    EXPECT_EQ(f.after->text(), QStringLiteral("7"));
    EXPECT_EQ(f.date->date(), QDate(2027, 4, 20));

    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), f.date);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), f.before);
}

TEST(WindowManners, AWindowOpensCentredOnItsParentThenWhereTheUserLeftIt)
{
    WindowManners::install();
    QWidget main;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    main.setGeometry(area.adjusted(40, 40, -40, -40));
    main.show();
    QWidget book(&main, WindowManners::workWindowFlags());
    book.setObjectName(QStringLiteral("bookWindow"));
    book.resize(400, 300);
    book.show();
    const QPoint centre = book.pos() + QPoint(200, 150);
    EXPECT_LE((centre - main.frameGeometry().center()).manhattanLength(), 4)
        << centre.x() << "," << centre.y();

    // The user drags it aside and closes it; it opens again there.
    book.move(area.topLeft() + QPoint(70, 60));
    const QPoint left = book.pos();
    book.hide();
    book.show();
    EXPECT_EQ(book.pos(), left);

    // A window made anew under the same name comes back where the last one was left.
    book.hide();
    QWidget again(&main, WindowManners::workWindowFlags());
    again.setObjectName(QStringLiteral("bookWindow"));
    again.resize(400, 300);
    again.show();
    EXPECT_EQ(again.pos(), left);
}

TEST(WindowManners, EscClosesAWindowAndAsksFirstWhenItHoldsUnsavedEdits)
{
    RecordingDialogs dialogs;
    QWidget main;
    main.show();
    QWidget w(&main, WindowManners::workWindowFlags());
    auto *field = new QLineEdit(&w);
    bool edited = false, discarded = false;
    WindowManners::closeOnEscape(
        &w, dialogs, [&] { return edited; },
        [&] {
            discarded = true;
            edited = false;
        });
    const auto open = [&] {
        w.show();
        w.activateWindow();
        field->setFocus();
        return QTest::qWaitForWindowActive(&w);
    };
    ASSERT_TRUE(open());
    press(Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(dialogs.shown.isEmpty());

    ASSERT_TRUE(open());
    ASSERT_EQ(QApplication::focusWidget(), field);
    edited = true;
    dialogs.answer = false;
    press(Qt::Key_Escape);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, WindowManners::discardQuestion());
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(discarded);

    dialogs.answer = true;
    press(Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(discarded);
}
