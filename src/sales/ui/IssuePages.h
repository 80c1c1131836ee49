#pragma once

#include "sales/GoodsIssue.h"
#include "sales/ui/SalesGridPage.h"

class QSpinBox;
class QPushButton;

// Page "К получению": the hand-over basket, issued all at once on a new delivery note.
class ToReceivePage : public SalesGridPage
{
    Q_OBJECT
public:
    ToReceivePage(SalesRoadContext &ctx, QAction *closeAction, QWidget *parent = nullptr);
    void reload() override;
    const QList<HandOverLine> &lines() const { return m_lines; }

private:
    void updateActions() override;
    void issueExecute();
    void deleteExecute();
    QList<HandOverLine> m_lines;
};

// Page "Получено": the client's issued units by delivery note, the note's documents, the way into the
// payment basket, returns and transport costs.
class ReceivedPage : public SalesGridPage
{
    Q_OBJECT
public:
    ReceivedPage(SalesRoadContext &ctx, QAction *closeAction, QWidget *parent = nullptr);
    void reload() override;
    const QList<ReceivedLine> &lines() const { return m_lines; }
    QSpinBox *transportCount() const { return m_transport; }
    QPushButton *transportButton() const { return m_transportButton; }

private:
    void updateActions() override;
    const ReceivedLine *current() const;
    void print(const QString &report);
    void mark(bool wholeNote);
    void returnExecute();
    void transportExecute();
    QList<ReceivedLine> m_lines;
    QSpinBox *m_transport;
    QPushButton *m_transportButton;
};
