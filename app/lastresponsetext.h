#pragma once

// The program's one global, `lastResponseText`, and the access through which the
// action code reads and writes it.

#include "core/lastresponseaccess.h"

namespace tarnelo {

class GlobalLastResponse final : public LastResponseAccess
{
public:
    void assign(const QString &text) override;
    QString read() const override;
};

// Lets go of the text, if one is held. Safe to call more than once.
void releaseLastResponseText();
bool lastResponseTextHeld();

} // namespace tarnelo
