#include "app/lastresponsetext.h"

#include <optional>

namespace tarnelo {
namespace {

// Holds nothing until the first answer; an empty answer leaves it empty.
std::optional<QString> lastResponseText;

} // namespace

void GlobalLastResponse::assign(const QString &text)
{
    lastResponseText.reset();
    if (!text.isEmpty())
        lastResponseText = text;
}

QString GlobalLastResponse::read() const
{
    return lastResponseText.value_or(QString());
}

void releaseLastResponseText()
{
    lastResponseText.reset();
}

bool lastResponseTextHeld()
{
    return lastResponseText.has_value();
}

} // namespace tarnelo
