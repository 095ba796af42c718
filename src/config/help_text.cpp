// The help text of the configuration dialog, German and English.
#include "config/help_text.h"

#include "records/settings.h"
#include "records/startup.h"

#include <initializer_list>

namespace {

// Composes the help text of dialog 4 in German and in English and returns the one for the current
// language. helpText passes startup.sceneFolder to both builders, each builder sets the folder
// into one line of its list, and joinLines turns the list into a single string. Nothing is cached:
// the text shows the folder and language as they stand at the call, so text already put into
// control 107 has to be set again through fillHelpText to follow a change.
std::string joinLines(std::initializer_list<std::string> lines) {
    std::string text;
    // The last line gets its CR LF too, and an empty entry becomes a bare CR LF, which is how the
    // lists below make their blank lines.
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

std::string germanHelp(const std::string& folder) {
    // The first three lines are a contents list for the numbered sections, and section 1 sends the
    // reader to "Punkt 3", so renumbering a section means changing all of these places.
    return joinLines({
        "1. Bedienung",
        "2. Wie erstelle ich selbst 3D-Objekte?",
        "3. Wo bekomme ich das 3D-Modellierprogramm \"Qorvel\"?",
        "",
        "",
        "1. Bedienung:",
        "",
        "Die Bedienung des Qorvel-Bildschirmschoners ist denkbar einfach:",
        "Sie speichern eine beliebige Datei im QZL-Format (Format von",
        "Qorvel) unter dem Namen \"DEMO.QZL\" im Ordner " + folder,
        "(der aktuell angemeldete 3D-Ordner, kann hier im Dialog geändert werden).",
        "Wenn Sie nun den Bildschirmschoner aktivieren, wird automatisch diese",
        "Datei gestartet. Falls Blickoptionen (\"OPTIONS\") enthalten sind,",
        "werden diese als Filmsequenz abgespielt. Falls nicht, wird das",
        "Objekt zufällig bewegt. Falls keine Datei \"DEMO.QZL\" gefunden wurde",
        "aber andere QZL-Dateien, so werden diese nacheinander vorgespielt",
        "(Standardoption",
        "Die Einstellung von Programmoptionen wie Farben, Sprache, Schattierung",
        "usw. ist möglich, und zwar über das Hauptprogramm \"Qorvel\".",
        "Die zugehörige Parameterdatei wird auch vom Qorvel-Bildschirmschoner",
        "gelesen und verwendet. Falls Sie das Hauptprogramm \"Qorvel\" noch nicht",
        "besitzen, lesen Sie bitte unter Punkt 3 nach, wo Sie es bekommen.",
        "",
        "",
        "2. Wie erstelle ich selbst 3D-Objekte?",
        "",
        "Am schnellsten geht es mit dem 3D-Modellierprogramm \"Qorvel\": Sie sehen",
        "jedes Objekt sofort so, wie es später im Bildschirmschoner erscheint.",
        "Qorvel liest außerdem die Austauschformate vieler CAD- und Zeichenprogramme",
        "sowie einfache Punktlisten im Textformat und speichert alles im QZL-Format.",
        "QZL-Dateien lassen sich aber auch mit jedem Texteditor schreiben.",
        "",
        "",
        "3. Wo bekomme ich das Sharewarepaket \"Qorvel\"?",
        "",
        "Das Sharewarepaket \"Qorvel\" erhalten Sie bei Ihrem Sharewarehändler,",
        "in Mailboxen und auf den CDs vieler Computerzeitschriften.",
        "Sie dürfen die Sharewareversion 30 Tage lang kostenlos testen;",
        "danach registrieren Sie sich bitte beim Autor. Als registrierter",
        "Benutzer erhalten Sie die Vollversion mit Handbuch.",
    });
}

// Holds the same three sections as germanHelp, and nothing ties the two together, so a change of
// content has to be made in both. Here the folder opens its line, and the literal after it starts
// with the separating space. Lines are broken by hand; a long folder lengthens only its own line.
std::string englishHelp(const std::string& folder) {
    return joinLines({
        "1. Quick reference",
        "2. How can I quickly create my own 3D-objects?",
        "3. Where can I get \"Qorvel\" WYSIWYG 3D-modeller?",
        "",
        "",
        "1. Quick reference:",
        "",
        "The use of your Qorvel-Screensaver is very simple:",
        "You save any file in QZL-format (format of Qorvel) and name it",
        "\"DEMO.QZL\". It should be located in the selected folder",
        folder + " (can be modified in Config-Dialog).",
        "If you now activate the Saver (i.e. by clicking it), the QZL-file DEMO.QZL",
        " will be loaded and started automatically. If viewing options are available",
        " (\"OPTIONS\"), they will be displayed as a movie. If not, the object",
        "will be moved by a random procedure. If no file \"DEMO.QZL\" was found",
        "but other QZL-files, they will all be displayed one by one sequentially",
        "(default setting).",
        "Tuning of any options like colors, language, shades a.s.o. is",
        "possible from within the main program \"Qorvel\" (see 3).",
        "The parameter ini file is also read and used by your Saver. If you don't",
        "own the main program \"Qorvel\" yet, please read chapter 3 to learn",
        "where you can get it.",
        "",
        "",
        "2. How can I quickly create my own 3D-objects?",
        "",
        "The quickest way is the WYSIWYG 3D-modeller \"Qorvel\": you see every",
        "object at once the way your Saver will show it later.",
        "Qorvel also imports the exchange formats of many CAD and drawing programs",
        "as well as plain point lists in text format, and saves all in QZL-format.",
        "Of course you can write QZL-files with any text editor, too.",
        "",
        "",
        "3. Where can I get \"Qorvel\" shareware?",
        "",
        "You get the shareware package \"Qorvel\" from your shareware dealer,",
        "from mailboxes and on the CDs of many computer magazines.",
        "You may test the shareware version free of charge for 30 days;",
        "after that, please register with the author. As a registered user",
        "you get the full version with its manual.",
    });
}

} // namespace

std::string helpText() {
    // The English value comes first, the German one second. Both texts are built before one is
    // chosen, because arguments are evaluated before the call.
    return byLanguage(englishHelp(startup.sceneFolder), germanHelp(startup.sceneFolder));
}
