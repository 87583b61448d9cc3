/*
 * Measures how many pixels a text runs past the room a fixed-size control gives it. Each control
 * kind asks its own style for the text rectangle it really uses. Overflow picks one helper per
 * control kind by qobject_cast. FittingFont steps a control's font down until all its texts fit,
 * and FitAlike gives several controls the smallest such font. FittingWidth and ElidedToFit size or
 * shorten label text the same way. WidestValueTexts supplies the candidate texts for a parameter's
 * values.
 */
#include "TextFit.h"

#include "ClassHalvo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace {

// Either side of the text, inside QLineEdit's contents rectangle.
constexpr int LineEditMargin = 2;

// A doubled ampersand is parked as \x01 while single mnemonic ampersands are removed, then
// restored as one literal '&'. "Save && &Load" becomes "Save & Load".
QString WithoutMnemonic(const QString& Text)
{
    QString shown = Text;
    shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    shown.remove(QLatin1Char('&'));
    shown.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return shown;
}

// Builds the same frame option the line edit paints with, then removes the text margins and
// LineEditMargin on each side. A 100-pixel contents rectangle leaves 96, so a 96-pixel text gives
// 96 + 1 - 96 = 1, which does not fit.
int LineEditOverflow(const QLineEdit* Box, const QString& Text, const QFontMetrics& Metrics)
{
    QStyleOptionFrame panel;
    panel.initFrom(Box);
    panel.rect = Box->rect();
    // Frame width counts only when the box draws a frame.
    panel.lineWidth = Box->hasFrame() ? Box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, Box) : 0;
    panel.midLineWidth = 0;
    panel.state |= QStyle::State_Sunken;
    const QRect contents =
        Box->style()->subElementRect(QStyle::SE_LineEditContents, &panel, Box).marginsRemoved(Box->textMargins());
    // One more pixel for the cursor: the box scrolls (and cuts) a text that takes its whole width.
    return Metrics.horizontalAdvance(Text) + 1 - (contents.width() - 2 * LineEditMargin);
}

// contentsRect already excludes the frame; the label's margin is taken off all four sides as well.
QRect LabelRoom(const QLabel* Label)
{
    const int margin = Label->margin();
    return Label->contentsRect().adjusted(margin, margin, -margin, -margin);
}

// Pixels across that a label without word wrap has for its text.
int LabelRoomAcross(const QLabel* Label, const QFontMetrics& Metrics)
{
    // A negative indent means automatic: half the width of an 'x' for a framed label, else none.
    int indent = Label->indent();
    if (indent < 0)
        indent = Label->frameWidth() > 0 ? Metrics.horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    // Centred text gets no indent, since the indent applies only to left- or right-aligned text.
    if (!(Label->alignment() & (Qt::AlignLeft | Qt::AlignRight)))
        indent = 0;
    return LabelRoom(Label).width() - indent;
}

int LabelOverflow(const QLabel* Label, const QString& Text, const QFontMetrics& Metrics)
{
    const QRect room = LabelRoom(Label);
    // Wrapped text is laid out inside the room itself, so the result is the larger of how far it
    // runs past the bottom or past the side.
    if (Label->wordWrap()) {
        const QRect needed = Metrics.boundingRect(room, int(Label->alignment()) | Qt::TextWordWrap, Text);
        return std::max(needed.height() - room.height(), needed.width() - room.width());
    }
    // Lines broken by the text itself: the widest line counts across, and the
    // ink of the first and last lines (not the font's line box) up and down.
    const int across = Metrics.size(0, Text).width() - LabelRoomAcross(Label, Metrics);
    const QRect box = Metrics.boundingRect(room, int(Label->alignment()), Text);
    const QStringList lines = Text.split(QLatin1Char('\n'));
    // The tight bounding rectangle is relative to the baseline, with a negative top above it.
    // Ascent plus that top gives the first line's ink top; the last line is offset by a line
    // spacing per line before it.
    const int inkTop = box.top() + Metrics.ascent() + Metrics.tightBoundingRect(lines.first()).top();
    const int inkBottom = box.top() + int(lines.size() - 1) * Metrics.lineSpacing() + Metrics.ascent() +
                          Metrics.tightBoundingRect(lines.last()).bottom();
    return std::max({across, room.top() - inkTop, inkBottom - room.bottom()});
}

int ButtonOverflow(const QPushButton* Button, const QString& Text, const QFontMetrics& Metrics)
{
    QStyleOptionButton option;
    option.initFrom(Button);
    option.text = Text;
    // Default and auto-default buttons are measured with that feature set, because some styles
    // reserve extra frame space for them.
    if (Button->autoDefault() || Button->isDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    const QRect contents = Button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, Button);
    int room = contents.width();
    // An icon takes its width plus a 4-pixel gap from the caption's room.
    if (!Button->icon().isNull())
        room -= Button->iconSize().width() + 4;
    // A pixel of air either side, so the caption does not touch the frame.
    return Metrics.horizontalAdvance(WithoutMnemonic(Text)) + 2 - room;
}

// Contents is the check box's or radio button's sub-element, the area beside the indicator where
// the caption goes.
int IndicatorOverflow(const QAbstractButton* Button, QStyle::SubElement Contents, const QString& Text,
                      const QFontMetrics& Metrics)
{
    QStyleOptionButton option;
    option.initFrom(Button);
    option.text = Text;
    const QRect contents = Button->style()->subElementRect(Contents, &option, Button);
    return Metrics.horizontalAdvance(WithoutMnemonic(Text)) - contents.width();
}

int ComboOverflow(const QComboBox* Combo, const QString& Text, const QFontMetrics& Metrics)
{
    QStyleOptionComboBox option;
    option.initFrom(Combo);
    // Editable and frame change where the style places the edit field beside the arrow, so they
    // are copied from the combo.
    option.editable = Combo->isEditable();
    option.frame = Combo->hasFrame();
    const QRect field =
        Combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, Combo);
    return Metrics.horizontalAdvance(Text) - field.width();
}

} // namespace

namespace TextFit {

// Any other kind of widget reports 0, meaning it fits.
int Overflow(const QWidget* Control, const QString& Text, const QFont& Font)
{
    const QFontMetrics metrics(Font);
    if (const auto* box = qobject_cast<const QLineEdit*>(Control))
        return LineEditOverflow(box, Text, metrics);
    if (const auto* label = qobject_cast<const QLabel*>(Control))
        return LabelOverflow(label, Text, metrics);
    if (const auto* button = qobject_cast<const QPushButton*>(Control))
        return ButtonOverflow(button, Text, metrics);
    if (const auto* check = qobject_cast<const QCheckBox*>(Control))
        return IndicatorOverflow(check, QStyle::SE_CheckBoxContents, Text, metrics);
    if (const auto* radio = qobject_cast<const QRadioButton*>(Control))
        return IndicatorOverflow(radio, QStyle::SE_RadioButtonContents, Text, metrics);
    if (const auto* combo = qobject_cast<const QComboBox*>(Control))
        return ComboOverflow(combo, Text, metrics);
    return 0;
}

// Tries the control's size, then 0.5 points less each time down to FloorPointSize; from 9 that is
// 9, 8.5, 8 and so on. An empty list fits at once. A starting size below the floor skips the loop
// and gets the floor.
QFont FittingFont(const QWidget* Control, const QStringList& Texts)
{
    QFont font = Control->font();
    for (double size = font.pointSizeF(); size >= FloorPointSize; size -= 0.5) {
        font.setPointSizeF(size);
        const bool fits = std::all_of(Texts.begin(), Texts.end(),
                                      [&](const QString& Text) { return Overflow(Control, Text, font) <= 0; });
        if (fits)
            return font;
    }
    font.setPointSizeF(FloorPointSize);
    return font;
}

void FitAlike(const QList<QPair<QWidget*, QStringList>>& Controls)
{
    if (Controls.isEmpty())
        return;
    // Starts from the first control's font. If no fitting font is smaller, that font is applied to
    // every control.
    QFont common = Controls.first().first->font();
    for (const auto& [control, texts] : Controls) {
        const QFont fitting = FittingFont(control, texts);
        if (fitting.pointSizeF() < common.pointSizeF())
            common = fitting;
    }
    for (const auto& entry : Controls)
        entry.first->setFont(common);
}

// Keeps the label's overhead (width minus text room) and adds the widest text. A width of 120 with
// 110 of room and a 150-pixel text gives 160.
int FittingWidth(const QLabel* Label, const QStringList& Texts, const QFont& Font)
{
    const QFontMetrics metrics(Font);
    int widest = 0;
    for (const QString& text : Texts)
        widest = std::max(widest, metrics.size(0, text).width());
    return Label->width() - LabelRoomAcross(Label, metrics) + widest;
}

// Returns Text unchanged when it fits. Otherwise it searches the room pixel by pixel downward
// until the label's own Overflow accepts the elided result. A lone ellipsis is the last resort
// when even the lead leaves no room.
QString ElidedToFit(const QLabel* Label, const QString& Text)
{
    const QFont font = Label->font();
    if (Overflow(Label, Text, font) <= 0)
        return Text;
    const QFontMetrics metrics(font);
    const qsizetype nameStart = Text.indexOf(QStringLiteral(": "));
    // Splits at the first ": ". "Opened: /a/b/c.txt" gives lead "Opened: " and name "/a/b/c.txt";
    // without ": " the whole text is the name.
    const QString lead = nameStart < 0 ? QString() : Text.left(nameStart + 2);
    const QString name = nameStart < 0 ? Text : Text.mid(nameStart + 2);
    const QString ellipsis(QChar(0x2026));
    // The lead is kept only if it still fits with an ellipsis after it; otherwise the whole text
    // is elided in the middle.
    const bool keepLead = !lead.isEmpty() && Overflow(Label, lead + ellipsis, font) <= 0;
    // The advance of a joined text is not quite the sum of its parts: shorten
    // until the label itself measures it as fitting.
    const int leadWidth = keepLead ? metrics.horizontalAdvance(lead) : 0;
    for (int room = LabelRoomAcross(Label, metrics); room > leadWidth; --room) {
        const QString shown = keepLead ? lead + metrics.elidedText(name, Qt::ElideMiddle, room - leadWidth)
                                       : metrics.elidedText(Text, Qt::ElideMiddle, room);
        if (Overflow(Label, shown, font) <= 0)
            return shown;
    }
    return ellipsis;
}

QStringList WidestValueTexts(const ClassHalvo& Halvo, int Tag)
{
    const qint32 low = Halvo.ParamMin(Tag);
    const qint32 high = Halvo.ParamMax(Tag);
    // Digits are all of one width in the fonts we meet, so the longest number
    // lies at an end; a short range may hold names of any length.
    constexpr qint32 ShortRange = 64;
    QStringList texts;
    // The difference is taken in 64 bits so limits near both ends of qint32 cannot overflow. A
    // range of 0..3 lists 4 texts, while -1000..5000 lists only its two ends.
    if (qint64(high) - low <= ShortRange) {
        for (qint32 value = low; value <= high; ++value)
            texts.append(Halvo.FormatRaw(value, Tag));
    } else {
        texts = {Halvo.FormatRaw(low, Tag), Halvo.FormatRaw(high, Tag)};
    }
    return texts;
}

} // namespace TextFit
