/*
 * Wraps a native-format, per-user QSettings store under a fixed organisation name and the given
 * application name, with keys written as "Section/Key". Numbers are saved as decimal text and read
 * back through DecimalText, rounded and clamped as decimals before any integer conversion.
 */
#include "SettingsStore.h"

#include "DecimalText.h"

namespace {

QString KeyPath(const QString& Section, const QString& Key)
{
    return Section + QLatin1Char('/') + Key;
}

} // namespace

SettingsStore::SettingsStore(const QString& AppName)
    : Settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vantelo"), AppName)
{
}

QString SettingsStore::GetSetting(const QString& Section, const QString& Key, const QString& Default) const
{
    const QVariant value = Settings.value(KeyPath(Section, Key));
    if (!value.isValid())
        return Default;
    // A hand-edited list ("1, 2") comes back as a list; it is no number either.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

void SettingsStore::SaveSetting(const QString& Section, const QString& Key, const QString& Value)
{
    Settings.setValue(KeyPath(Section, Key), Value);
}

void SettingsStore::SaveSetting(const QString& Section, const QString& Key, qint64 Value)
{
    SaveSetting(Section, Key, QString::number(Value));
}

void SettingsStore::DeleteAllSettings(const QString& KeptSection)
{
    // Keys outside any section go first, then every section but KeptSection; with an empty
    // KeptSection every section is removed.
    for (const QString& Key : Settings.childKeys())
        Settings.remove(Key);
    for (const QString& Group : Settings.childGroups()) {
        if (Group != KeptSection)
            Settings.remove(Group);
    }
    // Written out at once rather than whenever QSettings next syncs.
    Settings.sync();
}

qint64 SettingsStore::GetNumberInRange(const QString& Section, const QString& Key, qint64 Min, qint64 Max,
                                       qint64 Default) const
{
    // A missing key reads as Default's text and takes the same path as a stored value.
    const auto number = DecimalText::Parse(GetSetting(Section, Key, QString::number(Default)));
    if (!number)
        return Default;
    // Halves go to even: "2.5" gives 2 and "3.5" gives 4.
    const DecimalText whole = number->RoundedHalfEven(0);
    // Compared as decimals, so "1e30"-sized digit strings clamp instead of overflowing.
    if (whole.Compare(*DecimalText::Parse(QString::number(Max))) > 0)
        return Max;
    if (whole.Compare(*DecimalText::Parse(QString::number(Min))) < 0)
        return Min;
    // The value lies within Min..Max here, so the conversion fits.
    return *whole.ToInteger();
}

qint16 GetSettingInRange(const QString& AppName, const QString& Section, const QString& Key, qint16 Min,
                         qint16 Max, qint16 Default)
{
    // A fresh store for each call; with qint16 bounds the clamped result always fits the cast.
    return static_cast<qint16>(SettingsStore(AppName).GetNumberInRange(Section, Key, Min, Max, Default));
}
