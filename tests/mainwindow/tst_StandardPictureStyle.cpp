/*
 * Checks that icons from a StandardPictureStyle built over Fusion match those of a separate, plain
 * Fusion style. Each test makes two independent Fusion instances, wraps one and compares the
 * results: available and actual sizes, pixmaps in several modes, a copied icon, an icon asked for
 * with a layout direction whose option is then destroyed, and a whole tool button grabbed as an
 * image. Every check compares images or sizes, so a difference of even one pixel fails.
 */
#include "StandardPictureStyle.h"

#include <QApplication>
#include <QImage>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>
#include <QtTest>

// The pictures the style hands out late must be the base style's own, in
// every size and mode a button asks for.
class TestStandardPictureStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void PicturesMatchTheBaseStyle_data()
    {
        QTest::addColumn<int>("Picture");
        QTest::addColumn<int>("Size");
        QTest::addColumn<int>("Mode");
        QTest::newRow("open, 24, normal") << int(QStyle::SP_DialogOpenButton) << 24 << int(QIcon::Normal);
        QTest::newRow("stop, 24, disabled") << int(QStyle::SP_MediaStop) << 24 << int(QIcon::Disabled);
        QTest::newRow("drive, 16, normal") << int(QStyle::SP_DriveHDIcon) << 16 << int(QIcon::Normal);
        QTest::newRow("close, 32, active") << int(QStyle::SP_DialogCloseButton) << 32 << int(QIcon::Active);
    }

    void PicturesMatchTheBaseStyle()
    {
        QFETCH(int, Picture);
        QFETCH(int, Size);
        QFETCH(int, Mode);
        // The wrapped instance and the plain one are separate objects, so the expected pictures
        // come from a style the wrapper never touched.
        StandardPictureStyle Style(QStyleFactory::create(QStringLiteral("Fusion")));
        std::unique_ptr<QStyle> Base(QStyleFactory::create(QStringLiteral("Fusion")));
        const auto Which = QStyle::StandardPixmap(Picture);
        const QIcon Late = Style.standardIcon(Which);
        const QIcon Direct = Base->standardIcon(Which);
        QVERIFY(!Late.isNull());
        // Sizes are compared before any pixels, so a mismatch in which sizes exist is reported on
        // its own.
        QCOMPARE(Late.availableSizes(), Direct.availableSizes());
        QCOMPARE(Late.actualSize(QSize(Size, Size)), Direct.actualSize(QSize(Size, Size)));
        // The mode column picks the variant drawn, so the disabled row checks the greyed picture
        // and the active row the hover one.
        const QImage A = Late.pixmap(QSize(Size, Size), QIcon::Mode(Mode)).toImage();
        const QImage B = Direct.pixmap(QSize(Size, Size), QIcon::Mode(Mode)).toImage();
        QVERIFY(!A.isNull());
        QCOMPARE(A, B);
        // A copy (as QAction keeps one) draws the same.
        const QIcon Copy = Late;
        // The copy is drawn only after the original has already produced its pixmap, so both must
        // give the same picture.
        QCOMPARE(Copy.pixmap(QSize(Size, Size), QIcon::Mode(Mode)).toImage(), B);
    }

    // A picture asked for with a plain option (the tool bar's overflow button
    // passes its direction) is drawn as that option asked for, after the
    // option itself is gone.
    void OptionIsKeptForLater_data()
    {
        QTest::addColumn<int>("Direction");
        QTest::newRow("left to right") << int(Qt::LeftToRight);
        QTest::newRow("right to left") << int(Qt::RightToLeft);
    }

    void OptionIsKeptForLater()
    {
        QFETCH(int, Direction);
        StandardPictureStyle Style(QStyleFactory::create(QStringLiteral("Fusion")));
        std::unique_ptr<QStyle> Base(QStyleFactory::create(QStringLiteral("Fusion")));
        const auto Which = QStyle::SP_ToolBarHorizontalExtensionButton;
        QIcon Late;
        {
            // The option lives only inside this block, so the icon is drawn after it is destroyed
            // and must not depend on it still existing.
            QStyleOption Option;
            Option.direction = Qt::LayoutDirection(Direction);
            Late = Style.standardIcon(Which, &Option);
        }
        QStyleOption Option;
        Option.direction = Qt::LayoutDirection(Direction);
        const QImage Direct = Base->standardIcon(Which, &Option).pixmap(QSize(16, 16)).toImage();
        QStyleOption Other;
        Other.direction = Direction == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight;
        // Without this check, a picture that looks the same in both directions would let the last
        // comparison pass whether or not the direction was kept.
        QVERIFY(Direct != Base->standardIcon(Which, &Other).pixmap(QSize(16, 16)).toImage());
        QCOMPARE(Late.pixmap(QSize(16, 16)).toImage(), Direct);
    }

    // A button's picture comes through the style it is painted with.
    void ButtonPaintsThePicture()
    {
        // Both buttons get the same 24-pixel icon and a 40 by 40 size, so the two grabbed images
        // can be compared pixel for pixel.
        auto Paint = [](QStyle* Style) {
            QToolButton Button;
            Button.setStyle(Style);
            Button.setIcon(Style->standardIcon(QStyle::SP_DialogSaveButton));
            Button.setIconSize(QSize(24, 24));
            Button.resize(40, 40);
            return Button.grab().toImage();
        };
        StandardPictureStyle Late(QStyleFactory::create(QStringLiteral("Fusion")));
        std::unique_ptr<QStyle> Base(QStyleFactory::create(QStringLiteral("Fusion")));
        QCOMPARE(Paint(&Late), Paint(Base.get()));
    }
};

QTEST_MAIN(TestStandardPictureStyle)
#include "tst_StandardPictureStyle.moc"
