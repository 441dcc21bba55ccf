/*
 * Builds a labelled form row and derives the control's accessible name from its label: "Cou&nts
 * for:" becomes "Counts for".
 */
#include "setupform.h"

#include <QFormLayout>
#include <QLabel>

namespace orvanel::setupform {

void addRow(QFormLayout *form, const QString &label, QWidget *control)
{
    auto *text = new QLabel(label);
    text->setBuddy(control);
    control->setAccessibleName(QString(label).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    form->addRow(text, control);
}

} // namespace orvanel::setupform
