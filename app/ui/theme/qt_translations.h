#pragma once

/// Qt's own texts in Chinese: the buttons of standard dialogs, the folder dialog where the system
/// has none of its own, the context menu of text fields. Loaded from beside the program (a
/// Windows installation), else from Qt's translation folder; false when neither has them. Loading
/// twice keeps the first.
bool loadQtTranslations();
/// Qt's texts back in English, where they come from.
void unloadQtTranslations();
