/*
 * Lays out the first and the last row of a gathering window on a grid of three columns; the rows
 * between are the dialog's own.
 */
#include "app/window/GatheringLayout.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace App_ns {

void GatheringLayout::PlaceFolderRow(QGridLayout& layout, QLabel* label, QLineEdit* folder,
                                     QPushButton* browse) {
    // With a buddy, a shortcut letter in the label moves the focus to the field.
    label->setBuddy(folder);
    browse->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Measured from the present text, so the text must be set before: 12 pixels of text make a
    // button 36 wide.
    browse->setFixedWidth(browse->fontMetrics().horizontalAdvance(browse->text()) * 3);
    layout.addWidget(label, 0, 0);
    layout.addWidget(folder, 0, 1);
    layout.addWidget(browse, 0, 2);
}

void GatheringLayout::PlaceButtonRow(QDialog& dialog, QGridLayout& layout, int row,
                                     const QString& add, const QString& cancel) {
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(add, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    layout.addWidget(buttons, row, 0, 1, 3);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
}

} // namespace App_ns
