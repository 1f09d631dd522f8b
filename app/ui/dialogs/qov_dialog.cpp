/*
 * Base of the application's modal dialogs: a heading, a body and a right-aligned row of buttons,
 * all styled from one theme. The constructor applies the theme's palette and stylesheet and builds
 * the three-part layout. Subclasses then fill the body through body() and addText(), and the
 * button row through addButton(). Every added button is also kept in m_buttons, in order, for
 * buttons() and button(). The "role" property that addButton and addText set picks the matching
 * rules in styleSheetFor.
 */
#include "ui/dialogs/qov_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QovDialog::QovDialog(const QString &title, const QovTheme &theme, QWidget *parent)
    : QDialog(parent)
    , m_theme(theme)
{
    setModal(true);
    setWindowTitle(title);
    setObjectName(QStringLiteral("qovDialog"));
    // Without this attribute the QDialog#qovDialog background rule would not be painted.
    setAttribute(Qt::WA_StyledBackground);
    setPalette(theme.palette());
    // Set on the dialog, the stylesheet also reaches every child widget and subclass field.
    setStyleSheet(styleSheetFor(theme));
    setMinimumWidth(400);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    m_heading = new QLabel(title, this);
    m_heading->setObjectName(QStringLiteral("dialogTitle"));
    m_heading->setWordWrap(true);
    layout->addWidget(m_heading);

    m_body = new QVBoxLayout;
    m_body->setSpacing(8);
    layout->addLayout(m_body);

    m_buttonRow = new QHBoxLayout;
    m_buttonRow->setSpacing(8);
    // The stretch comes first, so buttons gather at the right edge and keep their add order from
    // left to right.
    m_buttonRow->addStretch(1);
    layout->addLayout(m_buttonRow);
}

QPushButton *QovDialog::button(const QString &text) const
{
    // Buttons are compared by their shown, translated text and the first match wins. Duplicate
    // texts therefore return the earliest button; no match returns null.
    for (QPushButton *candidate : m_buttons) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

QPushButton *QovDialog::addButton(const QString &text, ButtonKind kind)
{
    auto *result = new QPushButton(text, this);
    // No button is the default one, so Enter in a field confirms nothing.
    result->setAutoDefault(false);
    result->setDefault(false);
    result->setCursor(Qt::PointingHandCursor);
    // Each role string matches a QPushButton[role="..."] selector in styleSheetFor.
    switch (kind) {
    case ButtonKind::Plain:
        result->setProperty("role", QStringLiteral("dialogPlain"));
        break;
    case ButtonKind::Primary:
        result->setProperty("role", QStringLiteral("dialogPrimary"));
        break;
    case ButtonKind::Danger:
        result->setProperty("role", QStringLiteral("dialogDanger"));
        break;
    }
    m_buttonRow->addWidget(result);
    m_buttons.append(result);
    return result;
}

QLabel *QovDialog::addText(const QString &text, bool small)
{
    auto *label = new QLabel(text, this);
    label->setWordWrap(true);
    // The text can be selected with the mouse so messages can be copied; it cannot be selected by
    // keyboard.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setProperty("role", small ? QStringLiteral("dialogSmall") : QStringLiteral("dialogText"));
    m_body->addWidget(label);
    return label;
}

void QovDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter is swallowed here, before QDialog could act on it. Other keys go on to QDialog, which
    // rejects on Esc.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QString QovDialog::styleSheetFor(const QovTheme &theme)
{
    // QColor::name() gives "#rrggbb", dropping any alpha.
    const auto c = [](const QColor &color) {
        return color.name();
    };
    // Item hover and selection colour: dark themes reuse the border colour, light themes use the
    // selection tint.
    const QColor hover = theme.dark ? theme.border : QColor(QovTheme::kSelectionTint);
    // The nine-argument arg() fills %1 to %9. The second arg() then replaces the lowest
    // placeholder left, %10, with the danger hover colour.
    return QStringLiteral(R"(
QDialog#qovDialog { background: %1; }
QLabel { color: %2; font-size: 14px; }
QLabel#dialogTitle { color: %2; font-size: 17px; font-weight: 600; }
QLabel[role="dialogSmall"] { color: %3; font-size: 12px; }
QLabel[role="dialogError"] { color: %8; font-size: 12px; }
QLabel[role="fieldLabel"] { color: %3; font-size: 12px; }
QLabel[role="propKey"] { color: %3; font-size: 13px; }
QLabel[role="propValue"] { color: %2; font-size: 13px; }
QLineEdit, QSpinBox, QPlainTextEdit {
    background: %4; color: %2; border: 1px solid %5; border-radius: 8px;
    padding: 8px 10px; font-size: 14px; selection-background-color: %6;
}
QLineEdit:focus, QSpinBox:focus, QPlainTextEdit:focus { border: 1px solid %6; }
QSpinBox::up-button, QSpinBox::down-button { width: 0; border: none; }
QComboBox {
    background: %4; color: %2; border: 1px solid %5; border-radius: 8px;
    padding: 7px 10px; font-size: 14px;
}
QComboBox:focus { border: 1px solid %6; }
QComboBox::drop-down { border: none; width: 24px; }
QComboBox::down-arrow { image: url(:/icons/expand_more.svg); width: 16px; height: 16px; }
QComboBox QAbstractItemView { background: %1; color: %2; selection-background-color: %7; selection-color: %2; }
QPushButton { font-size: 14px; border-radius: 8px; padding: 7px 16px; min-width: 56px; }
QPushButton[role="dialogPlain"] { background: transparent; color: %6; border: none; }
QPushButton[role="dialogPlain"]:hover { background: %7; }
QPushButton[role="dialogPrimary"] { background: %6; color: white; border: none; }
QPushButton[role="dialogPrimary"]:hover { background: %9; }
QPushButton[role="dialogPrimary"]:disabled { background: %5; color: %3; }
QPushButton[role="dialogPlain"]:disabled { color: %3; }
QPushButton[role="dialogDanger"] { background: %8; color: white; border: none; }
QPushButton[role="dialogDanger"]:hover { background: %10; }
QListWidget, QTreeView { background: %1; color: %2; border: none; font-size: 14px; outline: none; }
QListWidget::item { padding: 10px 8px; border-radius: 6px; }
QTreeView::item { padding: 6px 4px; border-radius: 6px; }
QListWidget::item:hover, QListWidget::item:selected, QTreeView::item:hover, QTreeView::item:selected {
    background: %7; color: %2;
}
)")
        .arg(c(theme.surface), c(theme.text), c(theme.mutedText), c(theme.fieldBackground), c(theme.border),
             c(theme.primary), c(hover), c(QColor::fromRgba(QovTheme::kDanger)),
             c(QColor::fromRgba(QovTheme::kBrandBlueHover)))
        .arg(c(QColor::fromRgba(QovTheme::kDangerHover)));
}
