#pragma once

class QTranslator;

// Loads Qt's Korean catalogue "translations/qt_ko.qm" and installs the
// translator on the application whether or not it loaded. The folder the
// program was started in is tried first, then the program's own folder, so
// Qt's texts are Korean whatever the working folder. Call it once the
// application object exists. True when a catalogue loaded.
bool installQtTranslation(QTranslator &translator);
