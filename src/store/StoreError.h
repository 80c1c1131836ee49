#pragma once

#include <QString>
#include <stdexcept>

// The one error model at the core boundary. The message is the text the user sees: the system's own
// wording, followed by the engine's message where there is one. Windows decide how to show it.
class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const QString &message);
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// A refusal by a business rule (bad input, a right the user lacks). Nothing was changed.
class UserError : public StoreError
{
public:
    using StoreError::StoreError;
};
