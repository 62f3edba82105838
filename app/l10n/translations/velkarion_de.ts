<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>Velkarion</name>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>about %1 hr left</source>
        <translation>Noch etwa %1 Std.</translation>
    </message>
    <message>
        <source>about %1 min left</source>
        <translation>Noch etwa %1 Min.</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Add a modifier such as Alt or Ctrl</source>
        <translation>Eine Zusatztaste wie Alt oder Strg hinzufügen</translation>
    </message>
    <message>
        <source>Add context for this text</source>
        <translation>Kontext zu diesem Text hinzufügen</translation>
    </message>
    <message>
        <source>Add context</source>
        <translation>Kontext hinzufügen</translation>
    </message>
    <message>
        <source>Add output language</source>
        <translation>Ausgabesprache hinzufügen</translation>
    </message>
    <message>
        <source>AI model files are missing. Check the installation location.</source>
        <translation>KI-Modelldateien fehlen. Bitte den Installationsort prüfen.</translation>
    </message>
    <message>
        <source>Always on Top</source>
        <translation>Immer im Vordergrund</translation>
    </message>
    <message>
        <source>Another program is using that shortcut</source>
        <translation>Dieses Tastenkürzel wird bereits von einem anderen Programm verwendet</translation>
    </message>
    <message>
        <source>Applies the next time the app starts.</source>
        <translation>Wird beim nächsten Start der App wirksam.</translation>
    </message>
    <message>
        <source>Available when the original text field in another app can be verified</source>
        <translation>Verfügbar, wenn das ursprüngliche Textfeld in der anderen App überprüft werden kann</translation>
    </message>
    <message>
        <source>Bring All to Front</source>
        <translation>Alle nach vorne bringen</translation>
    </message>
    <message>
        <source>Can remove</source>
        <translation>Entfernbar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Capitalize</source>
        <translation>Großschreibung</translation>
    </message>
    <message>
        <source>Capture selection</source>
        <translation>Auswahl übernehmen</translation>
    </message>
    <message>
        <source>Casual</source>
        <translation>Locker</translation>
    </message>
    <message>
        <source>Change target</source>
        <comment>picker</comment>
        <translation>Ziel ändern</translation>
    </message>
    <message>
        <source>Change target</source>
        <comment>note</comment>
        <translation>Ziel ändern</translation>
    </message>
    <message>
        <source>Check Document Now</source>
        <translation>Dokument jetzt prüfen</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Nach Updates suchen</translation>
    </message>
    <message>
        <source>Check Grammar With Spelling</source>
        <translation>Grammatik mit Rechtschreibung prüfen</translation>
    </message>
    <message>
        <source>Check Spelling While Typing</source>
        <translation>Während der Texteingabe prüfen</translation>
    </message>
    <message>
        <source>Check your email address.</source>
        <translation>Bitte die E-Mail-Adresse prüfen.</translation>
    </message>
    <message>
        <source>Checking files…</source>
        <translation>Dateien werden geprüft …</translation>
    </message>
    <message>
        <source>Checking installed files…</source>
        <translation>Installierte Dateien werden geprüft …</translation>
    </message>
    <message>
        <source>checking</source>
        <translation>wird geprüft</translation>
    </message>
    <message>
        <source>Clear all context</source>
        <translation>Gesamten Kontext löschen</translation>
    </message>
    <message>
        <source>Clear request</source>
        <translation>Anweisung löschen</translation>
    </message>
    <message>
        <source>Collapse notes</source>
        <translation>Notizen einklappen</translation>
    </message>
    <message>
        <source>Compose a message</source>
        <translation>Nachricht verfassen</translation>
    </message>
    <message>
        <source>connected</source>
        <translation>verbunden</translation>
    </message>
    <message>
        <source>Connection interrupted. Retrying…</source>
        <translation>Verbindung unterbrochen. Neuer Versuch …</translation>
    </message>
    <message>
        <source>Copied</source>
        <translation>Kopiert</translation>
    </message>
    <message>
        <source>Apply or clear the writing notes first, then switch the task.</source>
        <translation>Schreibnotizen zuerst anwenden oder löschen, dann die Aufgabe wechseln.</translation>
    </message>
    <message>
        <source>Every model wrote the same text, so there is nothing to rate</source>
        <translation>Alle Modelle haben denselben Text geschrieben, daher gibt es nichts zu bewerten</translation>
    </message>
    <message>
        <source>Copy only</source>
        <translation>Nur kopieren</translation>
    </message>
    <message>
        <source>Correct Spelling Automatically</source>
        <translation>Rechtschreibung automatisch korrigieren</translation>
    </message>
    <message>
        <source>Could not check installed files. Retry setup.</source>
        <translation>Installierte Dateien konnten nicht geprüft werden. Bitte die Einrichtung wiederholen.</translation>
    </message>
    <message>
        <source>Could not load the document.</source>
        <translation>Das Dokument konnte nicht geladen werden.</translation>
    </message>
    <message>
        <source>Could not open the link.</source>
        <translation>Der Link konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Could not save</source>
        <translation>Speichern fehlgeschlagen</translation>
    </message>
    <message>
        <source>Could not send your feedback. Please try again shortly.</source>
        <translation>Ihr Feedback konnte nicht gesendet werden. Bitte versuchen Sie es gleich noch einmal.</translation>
    </message>
    <message>
        <source>Could not verify the original text field. The result was copied; paste it manually.</source>
        <translation>Das ursprüngliche Textfeld konnte nicht überprüft werden. Das Ergebnis wurde kopiert; bitte manuell einfügen.</translation>
    </message>
    <message>
        <source>Couldn't send right now. We'll send it automatically when connected.</source>
        <translation>Senden ist gerade nicht möglich. Es wird automatisch gesendet, sobald eine Verbindung besteht.</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dunkel</translation>
    </message>
    <message>
        <source>Data Detectors</source>
        <translation>Datendetektoren</translation>
    </message>
    <message>
        <source>Describe what to write. For a received message, add a reply instruction in the intent field.</source>
        <translation>Beschreiben Sie, was geschrieben werden soll. Bei einer erhaltenen Nachricht geben Sie im Feld für die Absicht an, wie geantwortet werden soll.</translation>
    </message>
    <message>
        <source>Desktop integration failed</source>
        <translation>Desktop-Integration fehlgeschlagen</translation>
    </message>
    <message>
        <source>Display Language</source>
        <translation>Anzeigesprache</translation>
    </message>
    <message>
        <source>DM</source>
        <translation>DM</translation>
    </message>
    <message>
        <source>Do not save this request to the usage log</source>
        <translation>Diese Anfrage nicht im Nutzungsprotokoll speichern</translation>
    </message>
    <message>
        <source>Document not found.</source>
        <translation>Dokument nicht gefunden.</translation>
    </message>
    <message>
        <source>Don't log</source>
        <translation>Nicht protokollieren</translation>
    </message>
    <message>
        <source>Done editing</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Download cancelled. Retry to resume.</source>
        <translation>Download abgebrochen. Zum Fortsetzen erneut versuchen.</translation>
    </message>
    <message>
        <source>Download complete</source>
        <translation>Download abgeschlossen</translation>
    </message>
    <message>
        <source>Download the missing AI files to translate and edit offline.
About %1—you can pause and resume anytime.</source>
        <translation>Laden Sie die fehlenden KI-Dateien herunter, um offline zu übersetzen und zu bearbeiten.
Etwa %1 – Sie können jederzeit pausieren und fortsetzen.</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Herunterladen</translation>
    </message>
    <message>
        <source>Downloaded models</source>
        <translation>Heruntergeladene Modelle</translation>
    </message>
    <message>
        <source>Downloading AI model…</source>
        <translation>KI-Modell wird heruntergeladen …</translation>
    </message>
    <message>
        <source>Downloading required files…</source>
        <translation>Benötigte Dateien werden heruntergeladen …</translation>
    </message>
    <message>
        <source>e.g. A status update for a customer</source>
        <translation>z. B. ein Statusbericht für einen Kunden</translation>
    </message>
    <message>
        <source>e.g. Keep my tone, improve flow</source>
        <translation>z. B. Meinen Ton beibehalten, flüssiger formulieren</translation>
    </message>
    <message>
        <source>e.g. Less excited, or shorter</source>
        <translation>z. B. weniger euphorisch oder kürzer</translation>
    </message>
    <message>
        <source>Edit</source>
        <comment>menu</comment>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Edit</source>
        <comment>button</comment>
        <translation>Ändern</translation>
    </message>
    <message>
        <source>Editing request</source>
        <translation>Überarbeitungswunsch</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>English and Korean output only (not run)</source>
        <translation>Nur für Ausgaben auf Englisch und Koreanisch (nicht ausgeführt)</translation>
    </message>
    <message>
        <source>Enter Full Screen</source>
        <translation>Vollbildmodus aktivieren</translation>
    </message>
    <message>
        <source>Enter text to translate or rewrite</source>
        <translation>Text zum Übersetzen oder Umformulieren eingeben</translation>
    </message>
    <message>
        <source>Estimate for this download. File checking and installation follow.</source>
        <translation>Schätzung für diesen Download. Danach folgen Dateiprüfung und Installation.</translation>
    </message>
    <message>
        <source>Estimating time remaining…</source>
        <translation>Restzeit wird geschätzt …</translation>
    </message>
    <message>
        <source>Evaluation note</source>
        <translation>Bewertungsnotiz</translation>
    </message>
    <message>
        <source>Excluded app</source>
        <translation>Ausgeschlossene App</translation>
    </message>
    <message>
        <source>Could not read the selection in %1. The clipboard text is shown instead; press Ctrl+R to use it.</source>
        <translation>Die Auswahl in %1 konnte nicht gelesen werden. Stattdessen wird der Text aus der Zwischenablage angezeigt; drücken Sie Strg+R, um ihn zu verwenden.</translation>
    </message>
    <message>
        <source>Could not read the selection. The clipboard text is shown instead; press Ctrl+R to use it.</source>
        <translation>Die Auswahl konnte nicht gelesen werden. Stattdessen wird der Text aus der Zwischenablage angezeigt; drücken Sie Strg+R, um ihn zu verwenden.</translation>
    </message>
    <message>
        <source>Exit Full Screen</source>
        <translation>Vollbildmodus beenden</translation>
    </message>
    <message>
        <source>Explain what you mean</source>
        <translation>Erklären Sie, was gemeint ist</translation>
    </message>
    <message>
        <source>Feedback is currently unavailable.</source>
        <translation>Feedback ist derzeit nicht verfügbar.</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>Find and Replace…</source>
        <translation>Suchen und ersetzen …</translation>
    </message>
    <message>
        <source>Find Next</source>
        <translation>Weitersuchen</translation>
    </message>
    <message>
        <source>Find Previous</source>
        <translation>Rückwärts suchen</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Find…</source>
        <translation>Suchen …</translation>
    </message>
    <message>
        <source>Finishing setup…</source>
        <translation>Einrichtung wird abgeschlossen …</translation>
    </message>
    <message>
        <source>Formal language for official documents</source>
        <translation>Förmliche Sprache für offizielle Dokumente</translation>
    </message>
    <message>
        <source>Formal</source>
        <translation>Förmlich</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Get ready to write</source>
        <translation>Bereit zum Schreiben</translation>
    </message>
    <message>
        <source>Global shortcut is unavailable; choose another shortcut in Settings.</source>
        <translation>Das globale Tastenkürzel ist nicht verfügbar; wählen Sie in den Einstellungen ein anderes.</translation>
    </message>
    <message>
        <source>Global shortcut</source>
        <translation>Globales Tastenkürzel</translation>
    </message>
    <message>
        <source>Good result</source>
        <translation>Gutes Ergebnis</translation>
    </message>
    <message>
        <source>Google · Apache License 2.0
Downloaded at first launch and run on this device. Full license text follows.</source>
        <translation>Google · Apache License 2.0
Beim ersten Start heruntergeladen und auf diesem Gerät ausgeführt. Der vollständige Lizenztext folgt.</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Hide Others</source>
        <translation>Andere ausblenden</translation>
    </message>
    <message>
        <source>Hide %1</source>
        <translation>%1 ausblenden</translation>
    </message>
    <message>
        <source>How should this change?</source>
        <translation>Was soll sich ändern?</translation>
    </message>
    <message>
        <source>If you pasted a message, say how to respond, e.g. thank them warmly.</source>
        <translation>Falls Sie eine Nachricht eingefügt haben: Wie soll geantwortet werden? Z. B. herzlich bedanken.</translation>
    </message>
    <message>
        <source>If you would like a reply, enter your email. We only use it to respond to your message.</source>
        <translation>Wenn Sie eine Antwort wünschen, geben Sie Ihre E-Mail-Adresse ein. Wir verwenden sie nur, um Ihnen zu antworten.</translation>
    </message>
    <message>
        <source>Informal Korean without honorific endings (banmal)</source>
        <translation>Informelles Koreanisch ohne Höflichkeitsendungen (Banmal)</translation>
    </message>
    <message>
        <source>Jump to Selection</source>
        <translation>Auswahl anzeigen</translation>
    </message>
    <message>
        <source>Keep this term’s exact spelling throughout this text</source>
        <translation>Die genaue Schreibweise dieses Begriffs im ganzen Text beibehalten</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>less than a minute left</source>
        <translation>Noch weniger als eine Minute</translation>
    </message>
    <message>
        <source>Licenses</source>
        <translation>Lizenzen</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Hell</translation>
    </message>
    <message>
        <source>Link to selection</source>
        <translation>Mit Auswahl verknüpfen</translation>
    </message>
    <message>
        <source>Linked external models (kept)</source>
        <translation>Verknüpfte externe Modelle (bleiben erhalten)</translation>
    </message>
    <message>
        <source>Local AI could not start. Please restart the app.</source>
        <translation>Die lokale KI konnte nicht starten. Bitte starten Sie die App neu.</translation>
    </message>
    <message>
        <source>Local AI is stopped. Start it again to continue.</source>
        <translation>Die lokale KI ist gestoppt. Starten Sie sie erneut, um fortzufahren.</translation>
    </message>
    <message>
        <source>Make Lower Case</source>
        <translation>In Kleinbuchstaben</translation>
    </message>
    <message>
        <source>Make Upper Case</source>
        <translation>In Großbuchstaben</translation>
    </message>
    <message>
        <source>Mark as term</source>
        <translation>Als Begriff markieren</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Im Dock ablegen</translation>
    </message>
    <message>
        <source>Model file missing</source>
        <translation>Modelldatei fehlt</translation>
    </message>
    <message>
        <source>Model loading timed out</source>
        <translation>Zeitüberschreitung beim Laden des Modells</translation>
    </message>
    <message>
        <source>Model storage</source>
        <translation>Modellspeicher</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Modell</translation>
    </message>
    <message>
        <source>Models also used by Velkarion Dev or Release are kept. Files linked from other folders are not deleted.</source>
        <translation>Modelle, die auch Velkarion Dev oder Release verwendet, bleiben erhalten. Aus anderen Ordnern verknüpfte Dateien werden nicht gelöscht.</translation>
    </message>
    <message>
        <source>Next input</source>
        <translation>Nächste Eingabe</translation>
    </message>
    <message>
        <source>Next occurrence</source>
        <translation>Nächstes Vorkommen</translation>
    </message>
    <message>
        <source>No explanation yet</source>
        <translation>Noch keine Erklärung</translation>
    </message>
    <message>
        <source>No matching licenses.</source>
        <translation>Keine passenden Lizenzen.</translation>
    </message>
    <message>
        <source>Not enough disk space. Free up space, then retry.</source>
        <translation>Nicht genügend Speicherplatz. Geben Sie Speicher frei und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Not in source</source>
        <translation>Nicht im Ausgangstext</translation>
    </message>
    <message>
        <source>Not run when composing</source>
        <translation>Beim Verfassen nicht ausgeführt</translation>
    </message>
    <message>
        <source>Only part of the source text was captured. Copy the result and paste it manually.</source>
        <translation>Nur ein Teil des Ausgangstexts wurde übernommen. Kopieren Sie das Ergebnis und fügen Sie es manuell ein.</translation>
    </message>
    <message>
        <source>Open Velkarion</source>
        <translation>Velkarion öffnen</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>Optional</translation>
    </message>
    <message>
        <source>Output language</source>
        <translation>Ausgabesprache</translation>
    </message>
    <message>
        <source>Output was cut off; review before use</source>
        <translation>Die Ausgabe wurde abgeschnitten; vor der Verwendung prüfen</translation>
    </message>
    <message>
        <source>Paste and Match Style</source>
        <translation>Einsetzen und Stil anpassen</translation>
    </message>
    <message>
        <source>Paste back into the original app</source>
        <translation>In die ursprüngliche App einfügen</translation>
    </message>
    <message>
        <source>Pending changes</source>
        <translation>Ausstehende Änderungen</translation>
    </message>
    <message>
        <source>Please check that the required files are installed.</source>
        <translation>Bitte prüfen Sie, ob die benötigten Dateien installiert sind.</translation>
    </message>
    <message>
        <source>Please complete your response.</source>
        <translation>Bitte vervollständigen Sie Ihre Eingabe.</translation>
    </message>
    <message>
        <source>Please download the files needed to run the app.
About %1.</source>
        <translation>Bitte laden Sie die Dateien herunter, die die App zum Ausführen benötigt.
Etwa %1.</translation>
    </message>
    <message>
        <source>Polite, professional language for clients and external contacts</source>
        <translation>Höfliche, professionelle Sprache für Kunden und externe Kontakte</translation>
    </message>
    <message>
        <source>Poor result</source>
        <translation>Schlechtes Ergebnis</translation>
    </message>
    <message>
        <source>PR comment</source>
        <translation>PR-Kommentar</translation>
    </message>
    <message>
        <source>Press the shortcut…</source>
        <translation>Tastenkürzel drücken …</translation>
    </message>
    <message>
        <source>Press %1 to send</source>
        <translation>Zum Senden %1 drücken</translation>
    </message>
    <message>
        <source>Previous input</source>
        <translation>Vorherige Eingabe</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Datenschutzerklärung</translation>
    </message>
    <message>
        <source>Quit %1</source>
        <translation>%1 beenden</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>ready</source>
        <translation>bereit</translation>
    </message>
    <message>
        <source>Reapply the saved result, writing notes and editing request without generating again</source>
        <translation>Gespeichertes Ergebnis, Schreibnotizen und Überarbeitungswunsch erneut anwenden, ohne neu zu generieren</translation>
    </message>
    <message>
        <source>Redo changes</source>
        <translation>Änderungen wiederherstellen</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Refine this message</source>
        <translation>Diese Nachricht verfeinern</translation>
    </message>
    <message>
        <source>Relaxed, professional language for colleagues</source>
        <translation>Lockere, professionelle Sprache für Kolleginnen und Kollegen</translation>
    </message>
    <message>
        <source>Remove and quit</source>
        <translation>Entfernen und beenden</translation>
    </message>
    <message>
        <source>Remove downloaded models</source>
        <translation>Heruntergeladene Modelle entfernen</translation>
    </message>
    <message>
        <source>Remove models and quit?</source>
        <translation>Modelle entfernen und beenden?</translation>
    </message>
    <message>
        <source>Removing models closes the app. The next launch downloads any required models again.</source>
        <translation>Beim Entfernen der Modelle wird die App beendet. Beim nächsten Start werden benötigte Modelle erneut heruntergeladen.</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Replaced</source>
        <translation>Ersetzt</translation>
    </message>
    <message>
        <source>Reply email (optional)</source>
        <translation>E-Mail für Antwort (optional)</translation>
    </message>
    <message>
        <source>Reply intent (optional)</source>
        <translation>Antwortabsicht (optional)</translation>
    </message>
    <message>
        <source>Reset to default</source>
        <translation>Auf Standard zurücksetzen</translation>
    </message>
    <message>
        <source>Restore previous result</source>
        <translation>Vorheriges Ergebnis wiederherstellen</translation>
    </message>
    <message>
        <source>Restore the result, writing notes and editing request from before the last changes</source>
        <translation>Ergebnis, Schreibnotizen und Überarbeitungswunsch vor den letzten Änderungen wiederherstellen</translation>
    </message>
    <message>
        <source>Result appears here</source>
        <translation>Das Ergebnis erscheint hier</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Revise message</source>
        <translation>Nachricht überarbeiten</translation>
    </message>
    <message>
        <source>Rewrite my text</source>
        <translation>Meinen Text umformulieren</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Ausführen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Search by name</source>
        <translation>Nach Namen suchen</translation>
    </message>
    <message>
        <source>Select a passage in the source</source>
        <translation>Eine Stelle im Ausgangstext auswählen</translation>
    </message>
    <message>
        <source>Send feedback</source>
        <translation>Feedback senden</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>Wird gesendet …</translation>
    </message>
    <message>
        <source>Server file missing</source>
        <translation>Serverdatei fehlt</translation>
    </message>
    <message>
        <source>Server %1</source>
        <translation>Server %1</translation>
    </message>
    <message>
        <source>Services</source>
        <translation>Dienste</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Einstellungen …</translation>
    </message>
    <message>
        <source>Shortcut set</source>
        <translation>Tastenkürzel festgelegt</translation>
    </message>
    <message>
        <source>Show All</source>
        <translation>Alle einblenden</translation>
    </message>
    <message>
        <source>Show notes</source>
        <translation>Notizen anzeigen</translation>
    </message>
    <message>
        <source>Show Spelling and Grammar</source>
        <translation>Rechtschreibung und Grammatik einblenden</translation>
    </message>
    <message>
        <source>Show Substitutions</source>
        <translation>Ersetzungen einblenden</translation>
    </message>
    <message>
        <source>Smart Copy/Paste</source>
        <translation>Intelligentes Kopieren/Einsetzen</translation>
    </message>
    <message>
        <source>Smart Dashes</source>
        <translation>Intelligente Bindestriche</translation>
    </message>
    <message>
        <source>Smart Links</source>
        <translation>Intelligente Links</translation>
    </message>
    <message>
        <source>Smart Quotes</source>
        <translation>Intelligente Anführungszeichen</translation>
    </message>
    <message>
        <source>Some targets need attention</source>
        <translation>Einige Einträge erfordern Aufmerksamkeit</translation>
    </message>
    <message>
        <source>Speaking</source>
        <translation>Vortrag</translation>
    </message>
    <message>
        <source>Speech</source>
        <translation>Sprachausgabe</translation>
    </message>
    <message>
        <source>Spelling and Grammar</source>
        <translation>Rechtschreibung und Grammatik</translation>
    </message>
    <message>
        <source>Start download</source>
        <translation>Download starten</translation>
    </message>
    <message>
        <source>Start from the situation again</source>
        <translation>Neu von der Ausgangslage beginnen</translation>
    </message>
    <message>
        <source>Start Speaking</source>
        <translation>Sprachausgabe starten</translation>
    </message>
    <message>
        <source>starting</source>
        <translation>wird gestartet</translation>
    </message>
    <message>
        <source>Stop Speaking</source>
        <translation>Sprachausgabe stoppen</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stoppen</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>gestoppt</translation>
    </message>
    <message>
        <source>Stopped.</source>
        <translation>Gestoppt.</translation>
    </message>
    <message>
        <source>Substitutions</source>
        <translation>Ersetzungen</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Tell me when a new version is available.</source>
        <translation>Benachrichtigen, wenn eine neue Version verfügbar ist.</translation>
    </message>
    <message>
        <source>Terms not preserved exactly in the result: </source>
        <translation>Im Ergebnis nicht exakt beibehaltene Begriffe: </translation>
    </message>
    <message>
        <source>Terms of Use</source>
        <translation>Nutzungsbedingungen</translation>
    </message>
    <message>
        <source>Text Replacement</source>
        <translation>Textersetzung</translation>
    </message>
    <message>
        <source>Text to read aloud in meetings and presentations</source>
        <translation>Text zum Vorlesen in Meetings und Präsentationen</translation>
    </message>
    <message>
        <source>Thank you for sharing your feedback.</source>
        <translation>Vielen Dank für Ihr Feedback.</translation>
    </message>
    <message>
        <source>The AI model is loading. Startup can take about 30 seconds when the app is opened. Once ready, later requests will be faster.</source>
        <translation>Das KI-Modell wird geladen. Nach dem Öffnen der App kann der Start etwa 30 Sekunden dauern. Danach sind weitere Anfragen schneller.</translation>
    </message>
    <message>
        <source>The AI runtime is missing. Reinstall the AI runtime.</source>
        <translation>Die KI-Laufzeit fehlt. Bitte installieren Sie die KI-Laufzeit neu.</translation>
    </message>
    <message>
        <source>The AI service did not answer. Check its address and that it is running.</source>
        <translation>Der KI-Dienst hat nicht geantwortet. Prüfen Sie seine Adresse und ob er läuft.</translation>
    </message>
    <message>
        <source>The local AI took too long to answer. Try again.</source>
        <translation>Die lokale KI hat zu lange für eine Antwort gebraucht. Bitte erneut versuchen.</translation>
    </message>
    <message>
        <source>The model declined this text</source>
        <translation>Das Modell hat diesen Text abgelehnt</translation>
    </message>
    <message>
        <source>The system model is not available on this device.</source>
        <translation>Das Systemmodell ist auf diesem Gerät nicht verfügbar.</translation>
    </message>
    <message>
        <source>The Terms direct Gemma 4 to Apache 2.0. Older models’ use restrictions are not automatically applied to Gemma 4.</source>
        <translation>Laut den Bedingungen gilt für Gemma 4 die Apache 2.0. Nutzungsbeschränkungen älterer Modelle gelten nicht automatisch für Gemma 4.</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Design</translation>
    </message>
    <message>
        <source>Third-Party Notices</source>
        <translation>Hinweise zu Drittanbietern</translation>
    </message>
    <message>
        <source>This document is shown in English.</source>
        <translation>Dieses Dokument wird auf Englisch angezeigt.</translation>
    </message>
    <message>
        <source>This text is too long for the local AI. Try a shorter part.</source>
        <translation>Dieser Text ist zu lang für die lokale KI. Versuchen Sie es mit einem kürzeren Abschnitt.</translation>
    </message>
    <message>
        <source>Tone</source>
        <translation>Tonfall</translation>
    </message>
    <message>
        <source>Transformations</source>
        <translation>Transformationen</translation>
    </message>
    <message>
        <source>Translation and correction run on this device. Check AI results before using them.</source>
        <translation>Übersetzung und Korrektur laufen auf diesem Gerät. Prüfen Sie KI-Ergebnisse vor der Verwendung.</translation>
    </message>
    <message>
        <source>unavailable</source>
        <translation>nicht verfügbar</translation>
    </message>
    <message>
        <source>Undo deletion</source>
        <translation>Löschen rückgängig machen</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Widerrufen</translation>
    </message>
    <message>
        <source>Unlinked — not applied</source>
        <translation>Nicht verknüpft – nicht angewendet</translation>
    </message>
    <message>
        <source>Unverified tone, language, or target</source>
        <translation>Tonfall, Sprache oder Ziel nicht geprüft</translation>
    </message>
    <message>
        <source>Use Selection for Find</source>
        <translation>Auswahl suchen</translation>
    </message>
    <message>
        <source>Velkarion could not start.

%1

Settings: %2
Existing settings have not been overwritten.</source>
        <translation>Velkarion konnte nicht gestartet werden.

%1

Einstellungen: %2
Vorhandene Einstellungen wurden nicht überschrieben.</translation>
    </message>
    <message>
        <source>Version 1.0.10.0</source>
        <translation>Version 1.0.10.0</translation>
    </message>
    <message>
        <source>Version %1 is available.</source>
        <translation>Version %1 ist verfügbar.</translation>
    </message>
    <message>
        <source>View Licenses</source>
        <translation>Lizenzen anzeigen</translation>
    </message>
    <message>
        <source>Waiting for download…</source>
        <translation>Warten auf Download …</translation>
    </message>
    <message>
        <source>Whole text</source>
        <translation>Ganzer Text</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Fenster</translation>
    </message>
    <message>
        <source>Writing context</source>
        <translation>Schreibsituation</translation>
    </message>
    <message>
        <source>Writing notes</source>
        <translation>Schreibnotizen</translation>
    </message>
    <message>
        <source>Writing request or received message</source>
        <translation>Schreibauftrag oder erhaltene Nachricht</translation>
    </message>
    <message>
        <source>Your settings and writing history will be kept.</source>
        <translation>Ihre Einstellungen und Ihr Schreibverlauf bleiben erhalten.</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoomen</translation>
    </message>
    <message>
        <source> · same</source>
        <translation> · gleich</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einsetzen</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alles auswählen</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Darstellung</translation>
    </message>
    <message>
        <source>Selected passage only</source>
        <translation>Nur die ausgewählte Stelle</translation>
    </message>
    <message>
        <source>More actions</source>
        <translation>Weitere Aktionen</translation>
    </message>
    <message>
        <source>No terms or notes yet</source>
        <translation>Noch keine Begriffe oder Notizen</translation>
    </message>
    <message>
        <source>Show a notice when a new version is available</source>
        <translation>Hinweis anzeigen, wenn eine neue Version verfügbar ist</translation>
    </message>
    <message>
        <source>(data folder not found)</source>
        <translation>(Datenordner nicht gefunden)</translation>
    </message>
    <message>
        <source>Gemma 4 license</source>
        <translation>Gemma-4-Lizenz</translation>
    </message>
    <message>
        <source>Gemma Terms of Use</source>
        <translation>Gemma-Nutzungsbedingungen</translation>
    </message>
    <message>
        <source>Prohibited Use Policy</source>
        <translation>Richtlinie zur unzulässigen Nutzung</translation>
    </message>
</context>
</TS>
