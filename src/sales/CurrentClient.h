#pragma once

#include <QObject>

// The current client, shared by the basket (its prices) and the client window (every page works on
// him). Whoever changes it announces the change; the basket does not recompute until asked.
class CurrentClient : public QObject
{
    Q_OBJECT
public:
    explicit CurrentClient(QObject *parent = nullptr);
    qint64 id() const { return m_id; }
    void setId(qint64 id);

signals:
    void changed(qint64 id);

private:
    qint64 m_id = 0;
};
