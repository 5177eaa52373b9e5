/*
 * Builds a grid of colour buttons and a wide button that opens a colour dialog. Both report the
 * choice through colorSelect with the operation key. Escape only emits closePicker and leaves the
 * closing to the receiver.
 */
#include "ColorPicker.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QToolButton>

namespace {
constexpr int kColumns = 6;
constexpr int kSwatch = 22;
const char *const kSwatches[] = {"#000000", "#1b1b1b", "#404040", "#808080", "#c0c0c0", "#ffffff",
                                 "#e53935", "#fb8c00", "#fdd835", "#43a047", "#1e88e5", "#8e24aa"};
} // namespace

ColorPicker::ColorPicker(const QString &opkey, QWidget *parent)
    : QWidget(parent), m_opkey(opkey)
{
    auto *grid = new QGridLayout(this);
    grid->setSpacing(3);
    int i = 0;
    for (const char *name : kSwatches) {
        const QColor color(name);
        auto *button = new QToolButton(this);
        button->setFixedSize(kSwatch, kSwatch);
        button->setToolTip(color.name());
        button->setStyleSheet(QStringLiteral("QToolButton { background-color: %1; border: 1px solid #606060; }")
                                  .arg(color.name()));
        // The colour is copied into each button's handler, but the key is read at the click, so
        // setOperationKey() also affects buttons already built.
        connect(button, &QToolButton::clicked, this, [this, color] { emit colorSelect(m_opkey, color); });
        // Fills row by row: index 7 goes to row 7 / 6 = 1, column 7 % 6 = 1.
        grid->addWidget(button, i / kColumns, i % kColumns);
        ++i;
    }
    auto *more = new QToolButton(this);
    more->setText(tr("More..."));
    connect(more, &QToolButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(Qt::white, this, tr("Choose Colour"));
        // A cancelled dialog returns an invalid colour, and then nothing is emitted.
        if (c.isValid())
            emit colorSelect(m_opkey, c);
    });
    // The added 1 keeps this row below the swatches even when their last row is only partly
    // filled: 13 swatches would end in row 2, and this gives 3.
    grid->addWidget(more, i / kColumns + 1, 0, 1, kColumns);
}

void ColorPicker::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        emit closePicker();
    else
        QWidget::keyPressEvent(event);
}
