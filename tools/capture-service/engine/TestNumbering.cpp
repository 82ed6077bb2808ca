/*
 * Hands out test numbers as one more than the larger of the store's highest and the service's own
 * last, with missing callbacks counted as 0.
 */
#include "TestNumbering.h"
#include <algorithm>

namespace zarnel::service {

int TestNumbering::peek() const
{
    const std::optional<int> stored = storeHighest_ ? storeHighest_() : std::nullopt;
    return std::max(stored.value_or(0), ownLast_ ? ownLast_() : 0) + 1;
}

std::optional<int> TestNumbering::take(QString* warning)
{
    const std::optional<int> stored = storeHighest_ ? storeHighest_() : std::nullopt;
    if (!stored && warning)
        *warning = QStringLiteral("as avaliações gravadas não puderam ser lidas: o número segue só o último teste "
                                  "enviado por este serviço");
    const int next = std::max(stored.value_or(0), ownLast_ ? ownLast_() : 0) + 1;
    // Store 41 and own 43 give 44; above 65535 nothing is saved.
    if (next > kLargest)
        return std::nullopt;
    if (saveOwn_)
        saveOwn_(next);
    return next;
}

} // namespace zarnel::service
