#pragma once

// The button tables are looked up by a control's designed name.

#include <QString>

#include <span>

namespace tarnelo {

// The row whose controlName is `controlName`, or nullptr.
template <typename Row>
const Row *findRowByControlName(std::span<const Row> table, const QString &controlName)
{
    for (const Row &row : table) {
        if (row.controlName == controlName)
            return &row;
    }
    return nullptr;
}

} // namespace tarnelo
