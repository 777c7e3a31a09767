/*
 * Returns the reference book statement: the dov rows with firma true or false, by name.
 */
#include "patients/ReferenceBook.h"

namespace orvex {

QString ReferenceListSql(bool firms) {
    return firms ? QStringLiteral("SELECT * FROM dov where firma=True ORDER BY name")
                 : QStringLiteral("SELECT * FROM dov where firma=False ORDER BY name");
}

}  // namespace orvex
