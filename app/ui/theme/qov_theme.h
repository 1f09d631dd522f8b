#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

/// The light and dark palettes, the brand colours and the one stylesheet built from them.
struct QovTheme
{
    static constexpr QRgb kBrandBlue = 0xFF2F6BFE;
    static constexpr QRgb kSelectionTint = 0xFFEAF1FF;
    static constexpr QRgb kDanger = 0xFFE24B4A;
    static constexpr QRgb kSuccess = 0xFF27AE60;
    static constexpr QRgb kPaused = 0xFFE9A23B;
    /// Ended by the user: neither done nor failed.
    static constexpr QRgb kCanceled = 0xFFB0B7C3;
    static constexpr QRgb kDarkText = 0xFF1A2233;
    static constexpr QRgb kSecondaryGrey = 0xFF8A94A6;
    /// A brand-blue or red button under the pointer.
    static constexpr QRgb kBrandBlueHover = 0xFF4A7EFF;
    static constexpr QRgb kDangerHover = 0xFFEB6665;
    /// The folder icons of the move and copy dialog's shortcuts.
    static constexpr QRgb kFolderYellow = 0xFFF5B73B;
    /// The type pages' colours of their kinds, in both themes.
    static constexpr QRgb kPictureKind = kBrandBlue;
    static constexpr QRgb kVideoKind = kSuccess;
    static constexpr QRgb kDocumentKind = kPaused;
    /// The toast and snack bar: a dark pill in both themes, its action in light blue.
    static constexpr QRgb kToastFill = 0xFF323845;
    static constexpr QRgb kToastAction = 0xFF9DBBFF;
    /// Behind the image viewer's counter and arrows, over the picture.
    static constexpr QRgb kPictureOverlay = 0xCC1A2233;
    /// Over a playing video: the slider's track, a button under the pointer, and the shade at
    /// the foot of the controls.
    static constexpr QRgb kVideoTrack = 0x46FFFFFF;
    static constexpr QRgb kVideoHover = 0x1EFFFFFF;
    static constexpr QRgb kVideoShade = 0xBE000000;
    /// The player's pages on its black backdrop: the loading step, the failure, the hint below.
    static constexpr QRgb kVideoStatusText = 0xFFC9CED8;
    static constexpr QRgb kVideoErrorText = 0xFFA0A8B8;
    static constexpr QRgb kVideoHintText = 0xFF6F7889;
    /// The failure page's buttons: fill, border and the fill under the pointer.
    static constexpr QRgb kVideoButtonFill = 0x1CFFFFFF;
    static constexpr QRgb kVideoButtonBorder = 0x3CFFFFFF;
    static constexpr QRgb kVideoButtonHover = 0x30FFFFFF;
    /// The player's toast, and its big play button (fill, ring, fill under the pointer).
    static constexpr QRgb kVideoToast = 0xE61E222C;
    static constexpr QRgb kVideoBigPlay = 0x8C000000;
    static constexpr QRgb kVideoBigPlayRing = 0xC8FFFFFF;
    static constexpr QRgb kVideoBigPlayHover = 0xC82F6BFE;

    /// `colour` as a style sheet writes it ("#AARRGGBB").
    static QString css(QRgb colour) { return QColor::fromRgba(colour).name(QColor::HexArgb); }

    bool dark = false;
    QColor primary;
    QColor secondary;
    QColor surface;
    QColor background;
    QColor titleBar;
    QColor titleText;
    QColor text;
    QColor mutedText;
    QColor border;
    QColor fieldBackground;
    /// Behind a painted button under the pointer, and behind a progress bar's track.
    QColor hoverFill;
    /// A painted control that cannot be used now.
    QColor disabled;
    /// Behind a failure's words.
    QColor dangerFill;
    /// The video player's bar above the picture.
    QColor playerBar;
    /// The line under the file list's error bar, and the bar's words.
    QColor dangerRule;
    QColor dangerText;
    /// A brand-blue tint behind a chosen theme option, the account letter, an info line and the
    /// welcome pages' icons.
    QColor brandTint;
    /// Behind idle chips, info boxes, the menus' current item and the home search field.
    QColor quietFill;
    /// A switch turned off, and the welcome pages' dots for the other pages.
    QColor idleMark;
    /// Behind a whole-row button under the pointer (the settings' log-out row).
    QColor rowHover;
    /// The toolbars of the image viewer and the text preview, and their icons.
    QColor viewerBar;
    QColor viewerIcon;
    /// Quieter than mutedText: the image viewer's word when a picture cannot be found.
    QColor faintText;
    /// The image viewer's thumbnail strip before a thumbnail arrives: the square and its icon.
    QColor thumbPlaceholder;
    QColor thumbPlaceholderIcon;
    /// The shadow of the floating transfer panel.
    QColor shadow;

    static QovTheme light();
    static QovTheme darkTheme();
    /// "light", "dark", anything else follows the system's setting.
    static QovTheme forMode(const QString &mode);
    /// Whether the desktop is set to dark (the registry on Windows, the palette elsewhere).
    static bool systemPrefersDark();

    QPalette palette() const;
    QString styleSheet() const;
};
