#pragma once

#include <QDialog>

class QLabel;
class QSpinBox;

// The number dialog: a label, a number box limited to the caller's range and the range shown as
// "(min - max)". Enter confirms, Escape cancels.
class TSpinDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TSpinDlg(QWidget *parent = nullptr);

    void setup(const QString &label, int initial, int minimum, int maximum);
    int value() const;
    QSpinBox *spinBox() const { return m_spin; }
    QLabel *rangeLabel() const { return m_range; }

    // Shows the dialog; the entered value on OK, otherwise the initial value.
    static int ask(QWidget *parent, const QString &label, int initial, int minimum, int maximum);

private:
    QLabel *m_label;
    QSpinBox *m_spin;
    QLabel *m_range;
};
