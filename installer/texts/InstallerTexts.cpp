/*
 * Supplies the installer's wording in its seven languages and shows its message boxes. One current
 * language, kept as an index, is shared by the short form of InstallerText, by PageTitle and by
 * the message box title, so SetInstallerLanguage has to run before texts are fetched. That index
 * can be found from a locale id or a language code. Texts with placeholders go through
 * FormatInstallerText before they are shown. Lookups with a bad index answer with English or an
 * empty string instead of failing.
 */
#include "installer/texts/InstallerTexts.h"

#include <array>

#include "platform/system/SystemInfo.h"

namespace installer {

namespace {

// The position in this table is the language index used everywhere below, and it is also the
// column in kTexts and kPageTitles, so reordering it means reordering those columns as well.
// kEnglish must remain the index of the "en" entry, because the fallbacks use it. The first six
// ids are bare primary language numbers, while the last is a full language id with its region
// part, which is how LanguageForLocale tells the two kinds of Chinese apart.
constexpr TUILangInfo kLanguages[kLanguageCount] = {
    {0x07, "de", "Deutsch"},
    {0x09, "en", "English"},
    {0x0A, "es", "Espa\u00f1ol"},
    {0x0C, "fr", "Fran\u00e7ais"},
    {0x15, "pl", "Polski"},
    {0x04, "zh", "\u7b80\u4f53\u4e2d\u6587 (Simplified Chinese)"},
    {0x0404, "zht", "\u7e41\u9ad4\u4e2d\u6587 (Traditional Chinese)"},
};

using TRow = std::array<const char*, kLanguageCount>;
// Rows are found by the enum's numeric value, so the rows below must stand in the order of
// TInstallerText. A surplus row does not compile, but a missing row or column is filled with null
// pointers without an error. Translations must keep the number and order of "%s", since
// FormatInstallerText fills them by position. In the button and box captions "&" marks the access
// key; the Chinese ones put a Latin letter for it in parentheses. A "\r" is a line break inside a
// text.
constexpr size_t kTextCount = static_cast<size_t>(TInstallerText::Count);

// One row per text, one column per language in table order.
const std::array<TRow, kTextCount> kTexts = {{
    // WindowTitle
    {"Kestrane Word Processor - Setup", "Kestrane Word Processor - Setup", "Kestrane Word Processor - Instalaci\u00f3n",
     "Kestrane Word Processor - Installation", "Kestrane Word Processor - Instalator",
     "Kestrane Word Processor - \u5b89\u88c5\u7a0b\u5e8f", "Kestrane Word Processor - \u5b89\u88dd\u7a0b\u5f0f"},
    // ProductName
    {"Kestrane Textverarbeitung", "Kestrane Word Processor", "Procesador de textos Kestrane",
     "Traitement de texte Kestrane", "Edytor tekstu Kestrane", "Kestrane \u6587\u5b57\u5904\u7406\u5668",
     "Kestrane \u6587\u66f8\u8655\u7406\u5668"},
    // WelcomeText
    {"Dieses Programm installiert %s (Version 4.4.5.6%s) auf Ihrem Computer.",
     "This program will install %s (version 4.4.5.6%s) on your computer.",
     "Este programa instalar\u00e1 %s (versi\u00f3n 4.4.5.6%s) en su equipo.",
     "Ce programme va installer %s (version 4.4.5.6%s) sur votre ordinateur.",
     "Ten program zainstaluje %s (wersja 4.4.5.6%s) na Twoim komputerze.",
     "\u672c\u7a0b\u5e8f\u5c06\u5728\u60a8\u7684\u8ba1\u7b97\u673a\u4e0a\u5b89\u88c5 %s\uff08\u7248\u672c "
     "4.4.5.6%s\uff09\u3002",
     "\u672c\u7a0b\u5f0f\u5c07\u5728\u60a8\u7684\u96fb\u8166\u4e0a\u5b89\u88dd %s\uff08\u7248\u672c "
     "4.4.5.6%s\uff09\u3002"},
    // LanguageLabel
    {"Sprache:", "Language:", "Idioma:", "Langue :", "J\u0119zyk:", "\u8bed\u8a00\uff1a", "\u8a9e\u8a00\uff1a"},
    // BrowseButton
    {"Durchsuchen...", "Browse...", "Examinar...", "Parcourir...", "Przegl\u0105daj...", "\u6d4f\u89c8...",
     "\u700f\u89bd..."},
    // PortableBox
    {"Als &portable Version installieren", "Install as &portable", "Instalar como &port\u00e1til",
     "Installer en version &portable", "Zainstaluj jako wersj\u0119 &przeno\u015bn\u0105",
     "\u5b89\u88c5\u4e3a\u4fbf\u643a\u7248(&P)", "\u5b89\u88dd\u70ba\u53ef\u651c\u5f0f\u7248\u672c(&P)"},
    // ReadyText
    {"Kestrane Textverarbeitung kann jetzt installiert werden.\r\rKlicken Sie auf Weiter, um die Installation zu "
     "beginnen. Klicken Sie auf Zur\u00fcck, um die Einstellungen zu pr\u00fcfen oder zu \u00e4ndern.",
     "You are now ready to install Kestrane Word Processor.\r\rClick Next to begin installation. Click Back if you "
     "want "
     "to review or change installation settings.",
     "Ya puede instalar el procesador de textos Kestrane.\r\rHaga clic en Siguiente para comenzar la instalaci\u00f3n. "
     "Haga clic en Atr\u00e1s si desea revisar o cambiar la configuraci\u00f3n.",
     "Le traitement de texte Kestrane est pr\u00eat \u00e0 \u00eatre install\u00e9.\r\rCliquez sur Suivant pour "
     "commencer l'installation. Cliquez sur Pr\u00e9c\u00e9dent pour v\u00e9rifier ou modifier les param\u00e8tres.",
     "Edytor tekstu Kestrane jest gotowy do instalacji.\r\rKliknij Dalej, aby rozpocz\u0105\u0107 instalacj\u0119. "
     "Kliknij Wstecz, aby przejrze\u0107 lub zmieni\u0107 ustawienia instalacji.",
     "\u73b0\u5728\u53ef\u4ee5\u5b89\u88c5 Kestrane \u6587\u5b57\u5904\u7406\u5668\u4e86\u3002\r\r\u5355\u51fb\u201c"
     "\u4e0b\u4e00\u6b65\u201d\u5f00\u59cb\u5b89\u88c5\u3002\u5982\u9700\u67e5\u770b\u6216\u66f4\u6539\u5b89\u88c5"
     "\u8bbe"
     "\u7f6e\uff0c\u8bf7\u5355\u51fb\u201c\u4e0a\u4e00\u6b65\u201d\u3002",
     "\u73fe\u5728\u53ef\u4ee5\u5b89\u88dd Kestrane "
     "\u6587\u66f8\u8655\u7406\u5668\u4e86\u3002\r\r\u6309\u4e00\u4e0b\u300c"
     "\u4e0b\u4e00\u6b65\u300d\u958b\u59cb\u5b89\u88dd\u3002\u5982\u9700\u6aa2\u95b1\u6216\u8b8a\u66f4\u5b89\u88dd"
     "\u8a2d"
     "\u5b9a\uff0c\u8acb\u6309\u4e00\u4e0b\u300c\u4e0a\u4e00\u6b65\u300d\u3002"},
    // AllUsersBox
    {"F\u00fcr &alle Benutzer dieses Computers installieren", "Install for &anyone who uses this computer",
     "Instalar para &todos los usuarios de este equipo", "Installer pour &tous les utilisateurs de cet ordinateur",
     "Zainstaluj dla &wszystkich u\u017cytkownik\u00f3w tego komputera",
     "\u4e3a\u4f7f\u7528\u6b64\u8ba1\u7b97\u673a\u7684\u6240\u6709\u4eba\u5b89\u88c5(&A)",
     "\u70ba\u4f7f\u7528\u6b64\u96fb\u8166\u7684\u6240\u6709\u4eba\u5b89\u88dd(&A)"},
    // DesktopBox
    {"&Desktopverkn\u00fcpfung erstellen", "Create a &Desktop shortcut", "Crear un acceso directo en el &escritorio",
     "Cr\u00e9er un raccourci sur le &Bureau", "Utw\u00f3rz skr\u00f3t na &pulpicie",
     "\u521b\u5efa\u684c\u9762\u5feb\u6377\u65b9\u5f0f(&D)", "\u5efa\u7acb\u684c\u9762\u6377\u5f91(&D)"},
    // FinishText
    {"%s 4.4.5.6%s wurde erfolgreich auf Ihrem Computer installiert.\r\rKlicken Sie auf Fertig stellen, um das "
     "Setup zu beenden.",
     "%s 4.4.5.6%s has been successfully installed on your computer.\r\rClick Finish to exit this Setup.",
     "%s 4.4.5.6%s se ha instalado correctamente en su equipo.\r\rHaga clic en Finalizar para salir del "
     "programa de instalaci\u00f3n.",
     "%s 4.4.5.6%s a \u00e9t\u00e9 install\u00e9 avec succ\u00e8s sur votre ordinateur.\r\rCliquez sur Terminer "
     "pour quitter l'installation.",
     "%s 4.4.5.6%s zosta\u0142 pomy\u015blnie zainstalowany na Twoim komputerze.\r\rKliknij Zako\u0144cz, aby "
     "zamkn\u0105\u0107 instalator.",
     "%s 4.4.5.6%s \u5df2\u6210\u529f\u5b89\u88c5\u5230\u60a8\u7684\u8ba1\u7b97\u673a\u4e0a\u3002\r\r\u5355\u51fb"
     "\u201c\u5b8c\u6210\u201d\u9000\u51fa\u5b89\u88c5\u7a0b\u5e8f\u3002",
     "%s 4.4.5.6%s \u5df2\u6210\u529f\u5b89\u88dd\u5230\u60a8\u7684\u96fb\u8166\u4e0a\u3002\r\r\u6309\u4e00\u4e0b"
     "\u300c\u5b8c\u6210\u300d\u7d50\u675f\u5b89\u88dd\u7a0b\u5f0f\u3002"},
    // LaunchBox
    {"Kestrane Textverarbeitung &starten", "&Launch Kestrane Word Processor",
     "&Iniciar el procesador de textos Kestrane", "&Lancer le traitement de texte Kestrane",
     "&Uruchom edytor tekstu Kestrane", "\u542f\u52a8 Kestrane \u6587\u5b57\u5904\u7406\u5668(&L)",
     "\u555f\u52d5 Kestrane \u6587\u66f8\u8655\u7406\u5668(&L)"},
    // ShortcutDescription
    {"Kompakte, schnell ladende und dennoch leistungsstarke und effiziente Textverarbeitung",
     "Compact, fast-loading, but still powerful and efficient word processor",
     "Procesador de textos compacto y de carga r\u00e1pida, pero potente y eficaz",
     "Traitement de texte compact et rapide \u00e0 charger, mais puissant et efficace",
     "Kompaktowy, szybko \u0142aduj\u0105cy si\u0119, a przy tym wydajny edytor tekstu",
     "\u5c0f\u5de7\u3001\u52a0\u8f7d\u5feb\uff0c\u5374\u4f9d\u7136\u5f3a\u5927\u9ad8\u6548\u7684\u6587\u5b57\u5904"
     "\u7406\u5668",
     "\u5c0f\u5de7\u3001\u8f09\u5165\u5feb\uff0c\u537b\u4f9d\u7136\u5f37\u5927\u9ad8\u6548\u7684\u6587\u66f8\u8655"
     "\u7406\u5668"},
    // ProgramRunning
    {"Bitte schlie\u00dfen Sie alle laufenden Instanzen der Kestrane Textverarbeitung und klicken Sie dann in "
     "diesem Dialog auf OK.",
     "Please close any running instance(s) of Kestrane Word Processor, then click OK in this dialog.",
     "Cierre todas las instancias abiertas del procesador de textos Kestrane y haga clic en Aceptar en este "
     "cuadro de di\u00e1logo.",
     "Veuillez fermer toutes les instances ouvertes du traitement de texte Kestrane, puis cliquez sur OK dans "
     "cette bo\u00eete de dialogue.",
     "Zamknij wszystkie uruchomione kopie edytora tekstu Kestrane, a nast\u0119pnie kliknij OK w tym oknie.",
     "\u8bf7\u5173\u95ed\u6b63\u5728\u8fd0\u884c\u7684\u6240\u6709 Kestrane \u6587\u5b57\u5904\u7406\u5668\uff0c"
     "\u7136\u540e\u5728\u6b64\u5bf9\u8bdd\u6846\u4e2d\u5355\u51fb\u201c\u786e\u5b9a\u201d\u3002",
     "\u8acb\u95dc\u9589\u6b63\u5728\u57f7\u884c\u7684\u6240\u6709 Kestrane \u6587\u66f8\u8655\u7406\u5668\uff0c"
     "\u7136\u5f8c\u5728\u6b64\u5c0d\u8a71\u65b9\u584a\u4e2d\u6309\u4e00\u4e0b\u300c\u78ba\u5b9a\u300d\u3002"},
    // QuitQuestion
    {"Das Setup ist nicht abgeschlossen. M\u00f6chten Sie das Setup-Programm beenden?",
     "Setup is not complete. Do you wish to quit this setup program?",
     "La instalaci\u00f3n no ha terminado. \u00bfDesea salir del programa de instalaci\u00f3n?",
     "L'installation n'est pas termin\u00e9e. Voulez-vous quitter le programme d'installation ?",
     "Instalacja nie zosta\u0142a zako\u0144czona. Czy chcesz zamkn\u0105\u0107 instalator?",
     "\u5b89\u88c5\u5c1a\u672a\u5b8c\u6210\u3002\u662f\u5426\u9000\u51fa\u5b89\u88c5\u7a0b\u5e8f\uff1f",
     "\u5b89\u88dd\u5c1a\u672a\u5b8c\u6210\u3002\u662f\u5426\u7d50\u675f\u5b89\u88dd\u7a0b\u5f0f\uff1f"},
    // PortableInProgramFiles
    {"Eine portable Version kann nicht in diesen Ordner installiert werden.",
     "A portable copy cannot be installed to this folder.",
     "No se puede instalar una copia port\u00e1til en esta carpeta.",
     "Une version portable ne peut pas \u00eatre install\u00e9e dans ce dossier.",
     "Wersji przeno\u015bnej nie mo\u017cna zainstalowa\u0107 w tym folderze.",
     "\u65e0\u6cd5\u5c06\u4fbf\u643a\u7248\u5b89\u88c5\u5230\u6b64\u6587\u4ef6\u5939\u3002",
     "\u7121\u6cd5\u5c07\u53ef\u651c\u5f0f\u7248\u672c\u5b89\u88dd\u5230\u6b64\u8cc7\u6599\u593e\u3002"},
    // FileError
    {"Die Datei \"%s\" kann nicht erstellt werden.\rM\u00f6glicherweise verwendet eine andere Anwendung diese "
     "Datei.\r\rBitte stellen Sie sicher, dass das Setup der Kestrane Textverarbeitung nicht von Ihrer "
     "Sicherheitssoftware (Firewall/Virenschutz) blockiert wird.",
     "Cannot create file \"%s\".\rAnother application might already be using this file.\r\rPlease make sure that "
     "the setup of Kestrane Word Processor is not blocked by your security software (firewall/antivirus) in any "
     "way.",
     "No se puede crear el archivo \"%s\".\rEs posible que otra aplicaci\u00f3n est\u00e9 usando este archivo.\r\r"
     "Aseg\u00farese de que su software de seguridad (firewall/antivirus) no bloquea de ning\u00fan modo la "
     "instalaci\u00f3n del procesador de textos Kestrane.",
     "Impossible de cr\u00e9er le fichier \"%s\".\rUne autre application utilise peut-\u00eatre ce fichier.\r\r"
     "Veuillez vous assurer que l'installation du traitement de texte Kestrane n'est en aucune fa\u00e7on "
     "bloqu\u00e9e par votre logiciel de s\u00e9curit\u00e9 (pare-feu/antivirus).",
     "Nie mo\u017cna utworzy\u0107 pliku \"%s\".\rBy\u0107 mo\u017ce inna aplikacja u\u017cywa ju\u017c tego "
     "pliku.\r\rUpewnij si\u0119, \u017ce instalacja edytora tekstu Kestrane nie jest w \u017caden spos\u00f3b "
     "blokowana przez oprogramowanie zabezpieczaj\u0105ce (zapor\u0119/program antywirusowy).",
     "\u65e0\u6cd5\u521b\u5efa\u6587\u4ef6\u201c%s\u201d\u3002\r\u53ef\u80fd\u6709\u5176\u4ed6\u5e94\u7528\u7a0b\u5e8f"
     "\u6b63\u5728\u4f7f\u7528\u6b64\u6587\u4ef6\u3002\r\r\u8bf7\u786e\u4fdd Kestrane \u6587\u5b57\u5904\u7406\u5668"
     "\u7684\u5b89\u88c5\u6ca1\u6709\u88ab\u60a8\u7684\u5b89\u5168\u8f6f\u4ef6\uff08\u9632\u706b\u5899/\u6740\u6bd2"
     "\u8f6f\u4ef6\uff09\u4ee5\u4efb\u4f55\u65b9\u5f0f\u963b\u6b62\u3002",
     "\u7121\u6cd5\u5efa\u7acb\u6a94\u6848\u300c%s\u300d\u3002\r\u53ef\u80fd\u6709\u5176\u4ed6\u61c9\u7528\u7a0b\u5f0f"
     "\u6b63\u5728\u4f7f\u7528\u6b64\u6a94\u6848\u3002\r\r\u8acb\u78ba\u5b9a Kestrane \u6587\u66f8\u8655\u7406\u5668"
     "\u7684\u5b89\u88dd\u6c92\u6709\u88ab\u60a8\u7684\u5b89\u5168\u8edf\u9ad4\uff08\u9632\u706b\u7246/\u9632\u6bd2"
     "\u8edf\u9ad4\uff09\u4ee5\u4efb\u4f55\u65b9\u5f0f\u963b\u64cb\u3002"},
    // BackButton
    {"< &Zur\u00fcck", "< &Back", "< &Atr\u00e1s", "< &Pr\u00e9c\u00e9dent", "< &Wstecz", "< \u4e0a\u4e00\u6b65(&B)",
     "< \u4e0a\u4e00\u6b65(&B)"},
    // NextButton
    {"&Weiter >", "&Next >", "&Siguiente >", "&Suivant >", "&Dalej >", "\u4e0b\u4e00\u6b65(&N) >",
     "\u4e0b\u4e00\u6b65(&N) >"},
    // FinishButton
    {"&Fertig stellen", "&Finish", "&Finalizar", "&Terminer", "&Zako\u0144cz", "\u5b8c\u6210(&F)", "\u5b8c\u6210(&F)"},
    // CancelButton
    {"Abbrechen", "Cancel", "Cancelar", "Annuler", "Anuluj", "\u53d6\u6d88", "\u53d6\u6d88"},
    // PortableHelpPage
    {"https://www.kestrane.org/en/portable.html", "https://www.kestrane.org/en/portable.html",
     "https://www.kestrane.org/en/portable.html", "https://www.kestrane.org/fr/portable.html",
     "https://www.kestrane.org/en/portable.html", "https://www.kestrane.org/en/portable.html",
     "https://www.kestrane.org/en/portable.html"},
    // DamagedPayload
    {"Dieses Setup-Programm ist besch\u00e4digt und kann die Kestrane Textverarbeitung nicht installieren "
     "(%s).\r\rBitte laden Sie das Setup-Programm erneut herunter.",
     "This setup program is damaged and cannot install Kestrane Word Processor (%s).\r\rPlease download the setup "
     "program again.",
     "Este programa de instalaci\u00f3n est\u00e1 da\u00f1ado y no puede instalar el procesador de textos Kestrane "
     "(%s).\r\rDescargue de nuevo el programa de instalaci\u00f3n.",
     "Ce programme d'installation est endommag\u00e9 et ne peut pas installer le traitement de texte Kestrane "
     "(%s).\r\rVeuillez t\u00e9l\u00e9charger \u00e0 nouveau le programme d'installation.",
     "Ten instalator jest uszkodzony i nie mo\u017ce zainstalowa\u0107 edytora tekstu Kestrane (%s).\r\rPobierz "
     "instalator ponownie.",
     "\u6b64\u5b89\u88c5\u7a0b\u5e8f\u5df2\u635f\u574f\uff0c\u65e0\u6cd5\u5b89\u88c5 Kestrane "
     "\u6587\u5b57\u5904\u7406\u5668\uff08%"
     "s\uff09\u3002\r\r\u8bf7\u91cd\u65b0\u4e0b\u8f7d\u5b89\u88c5\u7a0b\u5e8f\u3002",
     "\u6b64\u5b89\u88dd\u7a0b\u5f0f\u5df2\u640d\u6bc0\uff0c\u7121\u6cd5\u5b89\u88dd Kestrane "
     "\u6587\u66f8\u8655\u7406\u5668\uff08%"
     "s\uff09\u3002\r\r\u8acb\u91cd\u65b0\u4e0b\u8f09\u5b89\u88dd\u7a0b\u5f0f\u3002"},
    // LicenceBox
    {"Ich &akzeptiere die Bedingungen der Lizenzvereinbarung", "I &accept the terms of the License Agreement",
     "&Acepto los t\u00e9rminos del contrato de licencia", "J'&accepte les termes du contrat de licence",
     "&Akceptuj\u0119 warunki umowy licencyjnej", "\u6211\u63a5\u53d7\u8bb8\u53ef\u534f\u8bae\u7684\u6761\u6b3e(&A)",
     "\u6211\u63a5\u53d7\u6388\u6b0a\u5408\u7d04\u7684\u689d\u6b3e(&A)"},
}};

// Indexed by page number, with the same language columns as kTexts: 0 is the welcome page, 1 the
// licence, 2 the folder, 3 ready, 4 installing and 5 finished. Page 6 has an empty title in each
// language. The row count is written out here and the highest page number again in PageTitle, so a
// new page needs both changed.
const std::array<TRow, 7> kPageTitles = {{
    {"Willkommen beim Setup der Kestrane Textverarbeitung", "Welcome to the Kestrane Word Processor Setup",
     "Bienvenido a la instalaci\u00f3n del procesador de textos Kestrane",
     "Bienvenue dans l'installation du traitement de texte Kestrane", "Witamy w instalatorze edytora tekstu Kestrane",
     "\u6b22\u8fce\u4f7f\u7528 Kestrane \u6587\u5b57\u5904\u7406\u5668\u5b89\u88c5\u7a0b\u5e8f",
     "\u6b61\u8fce\u4f7f\u7528 Kestrane \u6587\u66f8\u8655\u7406\u5668\u5b89\u88dd\u7a0b\u5f0f"},
    {"Lizenzvereinbarung", "License Agreement", "Contrato de licencia", "Contrat de licence", "Umowa licencyjna",
     "\u8bb8\u53ef\u534f\u8bae", "\u6388\u6b0a\u5408\u7d04"},
    {"Zielordner w\u00e4hlen", "Choose Destination Folder", "Elegir la carpeta de destino",
     "Choisir le dossier de destination", "Wybierz folder docelowy", "\u9009\u62e9\u76ee\u6807\u6587\u4ef6\u5939",
     "\u9078\u64c7\u76ee\u7684\u8cc7\u6599\u593e"},
    {"Bereit zur Installation", "Ready to Install", "Listo para instalar", "Pr\u00eat \u00e0 installer",
     "Gotowy do instalacji", "\u51c6\u5907\u5b89\u88c5", "\u6e96\u5099\u5b89\u88dd"},
    {"Installation l\u00e4uft", "Installing", "Instalando", "Installation en cours", "Instalowanie",
     "\u6b63\u5728\u5b89\u88c5", "\u6b63\u5728\u5b89\u88dd"},
    {"Installation abgeschlossen", "Installation Complete", "Instalaci\u00f3n completada", "Installation termin\u00e9e",
     "Instalacja zako\u0144czona", "\u5b89\u88c5\u5b8c\u6210", "\u5b89\u88dd\u5b8c\u6210"},
    {"", "", "", "", "", "", ""},
}};

// Written only by SetInstallerLanguage, which admits nothing outside the table, so the readers can
// use it as a column without checking it again. It is a plain int without a lock, so set and read
// it on the same thread.
int g_language = kEnglish;

}  // namespace

// An index outside the table gives the English entry. A -1 from LanguageIndexOfCode therefore
// looks like English here, and a caller who must notice an unknown code has to test for -1 first.
// The reference points into the constant table and stays valid for the whole run.
const TUILangInfo& LanguageInfo(int index) {
  return kLanguages[index >= 0 && index < kLanguageCount ? index : kEnglish];
}

int InstallerLanguage() { return g_language; }

// Both -1 and 7 select English. The change affects later lookups only: pointers handed out before
// still lead to the old language's texts, so captions already on display have to be fetched and
// set again.
void SetInstallerLanguage(int index) { g_language = index >= 0 && index < kLanguageCount ? index : kEnglish; }

// Follows the current language at the moment of the call. Use the form with two arguments to get a
// text in another language without switching the whole installer.
const char* InstallerText(TInstallerText id) { return InstallerText(id, g_language); }

// The result points to a string literal, so the caller must not free it and may keep it.
// Placeholders are still in it: a text such as FileError or WelcomeText has to pass through
// FormatInstallerText before it is shown.
const char* InstallerText(TInstallerText id, int language) {
  const size_t row = static_cast<size_t>(id);
  // Catches Count itself and other values cast to the enum. A negative one becomes a very large
  // size_t and is caught by the same test.
  if (row >= kTextCount) return "";
  // A wrong language is treated more mildly than a wrong text id: the text still appears, in
  // English, instead of being empty.
  if (language < 0 || language >= kLanguageCount) language = kEnglish;
  return kTexts[row][static_cast<size_t>(language)];
}

const char* PageTitle(int page) {
  // Page 6 passes this test and gets its empty title from the table, while numbers outside 0 to 6
  // get an empty string here. Callers see the same result in both cases.
  if (page < 0 || page > 6) return "";
  return kPageTitles[static_cast<size_t>(page)][static_cast<size_t>(g_language)];
}

// Replaces each "%s" with the next argument, from left to right. The text 'file "%s".' with the
// argument "a.txt" gives 'file "a.txt".'. If the arguments run out, the remaining placeholders
// vanish, and surplus arguments are ignored. This is not printf: no other format is known, and the
// count need not match.
std::string FormatInstallerText(std::string_view text, std::initializer_list<std::string_view> args) {
  std::string out;
  auto next = args.begin();
  for (size_t i = 0; i < text.size(); ++i) {
    // The length test keeps a "%" at the very end from reading past the text; it is copied like an
    // ordinary character. Going byte by byte does not split UTF-8 characters, because neither "%"
    // nor "s" can occur inside a multi-byte sequence.
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's') {
      // The argument goes straight to the output and is not scanned, so a file name that contains
      // "%s" appears as it is and uses up no further argument.
      if (next != args.end()) out += *next++;
      // Skips the "s"; the loop's own step then moves on to the character after it.
      ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

// Tries the full language id first and the primary language second. 0x0407 has no exact entry, but
// its low ten bits are 0x07, which gives German. 0x0404 matches the last entry exactly, and 0x0804
// falls back to 0x04, the "zh" entry. 0x0411 leaves 0x11, which is not in the table, so the answer
// is English.
int LanguageForLocale(uint32_t localeId) {
  // The language id is the low 16 bits of a locale id; the bits above them concern sorting and
  // must not disturb the comparison.
  const uint32_t exact = localeId & 0xFFFF;
  for (int i = kLanguageCount - 1; i >= 0; --i)
    if (kLanguages[i].LangId == exact) return i;
  // The low ten bits are the primary language without its region. The exact pass has to come
  // before this one, because 0x0404 also reduces to 0x04 and would otherwise end as Simplified
  // Chinese.
  const uint32_t primary = localeId & 0x3FF;
  for (int i = kLanguageCount - 1; i >= 0; --i)
    if (kLanguages[i].LangId == primary) return i;
  return kEnglish;
}

// Compares the whole code and minds the case: "zht" does not match "zh", and neither "DE" nor
// "de-AT" is found. Unlike the other lookups it does not fall back to English but returns -1, so
// the caller can tell an unknown code from "en".
int LanguageIndexOfCode(std::string_view code) {
  for (int i = 0; i < kLanguageCount; ++i)
    if (code == kLanguages[i].Code) return i;
  return -1;
}

// Translates the installer's own constants to those of the system message box and its answer back
// again, so callers need not know the system's values. The text is shown as given, so placeholders
// must be filled in beforehand. The title comes from the current language.
int32_t ShowInstallerMessage(const std::string& text, int32_t kind, int32_t buttons) {
  // Information is the starting value, so a kind other than imError and imQuestion shows that
  // icon.
  TSystemIcon icon = TSystemIcon::Information;
  if (kind == imError) icon = TSystemIcon::Error;
  if (kind == imQuestion) icon = TSystemIcon::Question;
  // Likewise, an unknown button set leaves a plain OK box, which can still be closed.
  TSystemBoxButtons set = TSystemBoxButtons::sbbOK;
  if (buttons == ibAbortRetryIgnore) set = TSystemBoxButtons::sbbAbortRetryIgnore;
  if (buttons == ibYesNo) set = TSystemBoxButtons::sbbYesNo;
  const int32_t answer = ShowSystemMessageBox(text, InstallerText(TInstallerText::WindowTitle), icon, set);
  switch (answer) {
    case sbaAbort: return irAbort;
    case sbaRetry: return irRetry;
    case sbaIgnore: return irIgnore;
    case sbaYes: return irYes;
    case sbaNo: return irNo;
    // Takes in the OK button and also any answer not listed above. A caller that asked a yes-or-no
    // question should therefore compare with irYes, since a result other than irNo does not prove
    // consent.
    default: return irOK;
  }
}

}  // namespace installer
