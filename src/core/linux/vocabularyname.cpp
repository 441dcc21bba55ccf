#include "vocabularyrecord.h"

namespace orvanel::vocabulary {

// Linux file systems tell "School" from "school": two folders, two vocabularies.
bool sameName(const QString &a, const QString &b)
{
    return a == b;
}

} // namespace orvanel::vocabulary
