#include "vocabularyrecord.h"

namespace orvanel::vocabulary {

// NTFS finds "School" when asked for "school": one folder, so one vocabulary.
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace orvanel::vocabulary
