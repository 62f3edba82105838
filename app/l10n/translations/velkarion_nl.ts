<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl" sourcelanguage="en">
<context>
    <name>Velkarion</name>
    <message>
        <source>About %1</source>
        <translation>Over %1</translation>
    </message>
    <message>
        <source>about %1 hr left</source>
        <translation>Nog ongeveer %1 uur</translation>
    </message>
    <message>
        <source>about %1 min left</source>
        <translation>Nog ongeveer %1 min.</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Over</translation>
    </message>
    <message>
        <source>Add a modifier such as Alt or Ctrl</source>
        <translation>Voeg een speciale toets toe, zoals Alt of Ctrl</translation>
    </message>
    <message>
        <source>Add context for this text</source>
        <translation>Voeg context toe aan deze tekst</translation>
    </message>
    <message>
        <source>Add context</source>
        <translation>Context toevoegen</translation>
    </message>
    <message>
        <source>Add output language</source>
        <translation>Uitvoertaal toevoegen</translation>
    </message>
    <message>
        <source>AI model files are missing. Check the installation location.</source>
        <translation>AI-modelbestanden ontbreken. Controleer de installatielocatie.</translation>
    </message>
    <message>
        <source>Always on Top</source>
        <translation>Altijd bovenaan</translation>
    </message>
    <message>
        <source>Another program is using that shortcut</source>
        <translation>Een ander programma gebruikt deze sneltoets al</translation>
    </message>
    <message>
        <source>Applies the next time the app starts.</source>
        <translation>Wordt toegepast wanneer de app opnieuw start.</translation>
    </message>
    <message>
        <source>Available when the original text field in another app can be verified</source>
        <translation>Beschikbaar als het oorspronkelijke tekstveld in de andere app kan worden gecontroleerd</translation>
    </message>
    <message>
        <source>Bring All to Front</source>
        <translation>Breng alles naar voren</translation>
    </message>
    <message>
        <source>Can remove</source>
        <translation>Kan worden verwijderd</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>Capitalize</source>
        <translation>Zet beginletters in hoofdletters</translation>
    </message>
    <message>
        <source>Capture selection</source>
        <translation>Selectie overnemen</translation>
    </message>
    <message>
        <source>Casual</source>
        <translation>Informeel</translation>
    </message>
    <message>
        <source>Change target</source>
        <comment>picker</comment>
        <translation>Doel wijzigen</translation>
    </message>
    <message>
        <source>Change target</source>
        <comment>note</comment>
        <translation>Doel wijzigen</translation>
    </message>
    <message>
        <source>Check Document Now</source>
        <translation>Controleer document nu</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Zoeken naar updates</translation>
    </message>
    <message>
        <source>Check Grammar With Spelling</source>
        <translation>Controleer grammatica met spelling</translation>
    </message>
    <message>
        <source>Check Spelling While Typing</source>
        <translation>Controleer spelling tijdens typen</translation>
    </message>
    <message>
        <source>Check your email address.</source>
        <translation>Controleer je e-mailadres.</translation>
    </message>
    <message>
        <source>Checking files…</source>
        <translation>Bestanden controleren…</translation>
    </message>
    <message>
        <source>Checking installed files…</source>
        <translation>Geïnstalleerde bestanden controleren…</translation>
    </message>
    <message>
        <source>checking</source>
        <translation>controleren</translation>
    </message>
    <message>
        <source>Clear all context</source>
        <translation>Alle context wissen</translation>
    </message>
    <message>
        <source>Clear request</source>
        <translation>Verzoek wissen</translation>
    </message>
    <message>
        <source>Collapse notes</source>
        <translation>Notities inklappen</translation>
    </message>
    <message>
        <source>Compose a message</source>
        <translation>Bericht opstellen</translation>
    </message>
    <message>
        <source>connected</source>
        <translation>verbonden</translation>
    </message>
    <message>
        <source>Connection interrupted. Retrying…</source>
        <translation>Verbinding onderbroken. Opnieuw proberen…</translation>
    </message>
    <message>
        <source>Copied</source>
        <translation>Gekopieerd</translation>
    </message>
    <message>
        <source>Apply or clear the writing notes first, then switch the task.</source>
        <translation>Pas de schrijfnotities eerst toe of wis ze, en wissel dan van taak.</translation>
    </message>
    <message>
        <source>Every model wrote the same text, so there is nothing to rate</source>
        <translation>Alle modellen schreven dezelfde tekst, dus er valt niets te beoordelen</translation>
    </message>
    <message>
        <source>Copy only</source>
        <translation>Alleen kopiëren</translation>
    </message>
    <message>
        <source>Correct Spelling Automatically</source>
        <translation>Corrigeer spelling automatisch</translation>
    </message>
    <message>
        <source>Could not check installed files. Retry setup.</source>
        <translation>Kan geïnstalleerde bestanden niet controleren. Probeer de installatie opnieuw.</translation>
    </message>
    <message>
        <source>Could not load the document.</source>
        <translation>Kan het document niet laden.</translation>
    </message>
    <message>
        <source>Could not open the link.</source>
        <translation>Kan de link niet openen.</translation>
    </message>
    <message>
        <source>Could not save</source>
        <translation>Opslaan mislukt</translation>
    </message>
    <message>
        <source>Could not send your feedback. Please try again shortly.</source>
        <translation>Je feedback kon niet worden verzonden. Probeer het zo opnieuw.</translation>
    </message>
    <message>
        <source>Could not verify the original text field. The result was copied; paste it manually.</source>
        <translation>Het oorspronkelijke tekstveld kon niet worden gecontroleerd. Het resultaat is gekopieerd; plak het zelf.</translation>
    </message>
    <message>
        <source>Couldn't send right now. We'll send it automatically when connected.</source>
        <translation>Verzenden lukt nu niet. We versturen het automatisch zodra er verbinding is.</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Donker</translation>
    </message>
    <message>
        <source>Data Detectors</source>
        <translation>Gegevensdetectors</translation>
    </message>
    <message>
        <source>Describe what to write. For a received message, add a reply instruction in the intent field.</source>
        <translation>Beschrijf wat je wilt schrijven. Bij een ontvangen bericht geef je in het veld voor de bedoeling aan hoe je wilt antwoorden.</translation>
    </message>
    <message>
        <source>Desktop integration failed</source>
        <translation>Desktopintegratie mislukt</translation>
    </message>
    <message>
        <source>Display Language</source>
        <translation>Weergavetaal</translation>
    </message>
    <message>
        <source>DM</source>
        <translation>DM</translation>
    </message>
    <message>
        <source>Do not save this request to the usage log</source>
        <translation>Dit verzoek niet in het gebruikslogboek opslaan</translation>
    </message>
    <message>
        <source>Document not found.</source>
        <translation>Document niet gevonden.</translation>
    </message>
    <message>
        <source>Don't log</source>
        <translation>Niet vastleggen</translation>
    </message>
    <message>
        <source>Done editing</source>
        <translation>Klaar met bewerken</translation>
    </message>
    <message>
        <source>Download cancelled. Retry to resume.</source>
        <translation>Download geannuleerd. Probeer opnieuw om verder te gaan.</translation>
    </message>
    <message>
        <source>Download complete</source>
        <translation>Download voltooid</translation>
    </message>
    <message>
        <source>Download the missing AI files to translate and edit offline.
About %1—you can pause and resume anytime.</source>
        <translation>Download de ontbrekende AI-bestanden om offline te vertalen en te bewerken.
Ongeveer %1 – je kunt op elk moment pauzeren en verdergaan.</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Downloaden</translation>
    </message>
    <message>
        <source>Downloaded models</source>
        <translation>Gedownloade modellen</translation>
    </message>
    <message>
        <source>Downloading AI model…</source>
        <translation>AI-model downloaden…</translation>
    </message>
    <message>
        <source>Downloading required files…</source>
        <translation>Benodigde bestanden downloaden…</translation>
    </message>
    <message>
        <source>e.g. A status update for a customer</source>
        <translation>bijv. een statusupdate voor een klant</translation>
    </message>
    <message>
        <source>e.g. Keep my tone, improve flow</source>
        <translation>bijv. behoud mijn toon, verbeter de flow</translation>
    </message>
    <message>
        <source>e.g. Less excited, or shorter</source>
        <translation>bijv. minder enthousiast, of korter</translation>
    </message>
    <message>
        <source>Edit</source>
        <comment>menu</comment>
        <translation>Wijzig</translation>
    </message>
    <message>
        <source>Edit</source>
        <comment>button</comment>
        <translation>Bewerken</translation>
    </message>
    <message>
        <source>Editing request</source>
        <translation>Bewerkingsverzoek</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>English and Korean output only (not run)</source>
        <translation>Alleen voor uitvoer in het Engels en Koreaans (niet uitgevoerd)</translation>
    </message>
    <message>
        <source>Enter Full Screen</source>
        <translation>Activeer schermvullende weergave</translation>
    </message>
    <message>
        <source>Enter text to translate or rewrite</source>
        <translation>Voer tekst in om te vertalen of te herschrijven</translation>
    </message>
    <message>
        <source>Estimate for this download. File checking and installation follow.</source>
        <translation>Schatting voor deze download. Daarna volgen de bestandscontrole en installatie.</translation>
    </message>
    <message>
        <source>Estimating time remaining…</source>
        <translation>Resterende tijd schatten…</translation>
    </message>
    <message>
        <source>Evaluation note</source>
        <translation>Beoordelingsnotitie</translation>
    </message>
    <message>
        <source>Excluded app</source>
        <translation>Uitgesloten app</translation>
    </message>
    <message>
        <source>Could not read the selection in %1. The clipboard text is shown instead; press Ctrl+R to use it.</source>
        <translation>Kon de selectie in %1 niet lezen. In plaats daarvan staat de tekst van het klembord hier; druk op Ctrl+R om die te gebruiken.</translation>
    </message>
    <message>
        <source>Could not read the selection. The clipboard text is shown instead; press Ctrl+R to use it.</source>
        <translation>Kon de selectie niet lezen. In plaats daarvan staat de tekst van het klembord hier; druk op Ctrl+R om die te gebruiken.</translation>
    </message>
    <message>
        <source>Exit Full Screen</source>
        <translation>Verlaat schermvullende weergave</translation>
    </message>
    <message>
        <source>Explain what you mean</source>
        <translation>Leg uit wat je bedoelt</translation>
    </message>
    <message>
        <source>Feedback is currently unavailable.</source>
        <translation>Feedback is momenteel niet beschikbaar.</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>Find and Replace…</source>
        <translation>Zoek en vervang…</translation>
    </message>
    <message>
        <source>Find Next</source>
        <translation>Zoek volgende</translation>
    </message>
    <message>
        <source>Find Previous</source>
        <translation>Zoek vorige</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Zoek</translation>
    </message>
    <message>
        <source>Find…</source>
        <translation>Zoek…</translation>
    </message>
    <message>
        <source>Finishing setup…</source>
        <translation>Installatie afronden…</translation>
    </message>
    <message>
        <source>Formal language for official documents</source>
        <translation>Formele taal voor officiële documenten</translation>
    </message>
    <message>
        <source>Formal</source>
        <translation>Formeel</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Algemeen</translation>
    </message>
    <message>
        <source>Get ready to write</source>
        <translation>Klaar om te schrijven</translation>
    </message>
    <message>
        <source>Global shortcut is unavailable; choose another shortcut in Settings.</source>
        <translation>De globale sneltoets is niet beschikbaar; kies een andere in Instellingen.</translation>
    </message>
    <message>
        <source>Global shortcut</source>
        <translation>Globale sneltoets</translation>
    </message>
    <message>
        <source>Good result</source>
        <translation>Goed resultaat</translation>
    </message>
    <message>
        <source>Google · Apache License 2.0
Downloaded at first launch and run on this device. Full license text follows.</source>
        <translation>Google · Apache License 2.0
Gedownload bij de eerste start en uitgevoerd op dit apparaat. De volledige licentietekst volgt hieronder.</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Hide Others</source>
        <translation>Verberg andere</translation>
    </message>
    <message>
        <source>Hide %1</source>
        <translation>Verberg %1</translation>
    </message>
    <message>
        <source>How should this change?</source>
        <translation>Wat moet er anders?</translation>
    </message>
    <message>
        <source>If you pasted a message, say how to respond, e.g. thank them warmly.</source>
        <translation>Heb je een bericht geplakt? Geef aan hoe je wilt reageren, bijv. hartelijk bedanken.</translation>
    </message>
    <message>
        <source>If you would like a reply, enter your email. We only use it to respond to your message.</source>
        <translation>Wil je een antwoord? Vul dan je e-mailadres in. We gebruiken het alleen om op je bericht te reageren.</translation>
    </message>
    <message>
        <source>Informal Korean without honorific endings (banmal)</source>
        <translation>Informeel Koreaans zonder beleefdheidsuitgangen (banmal)</translation>
    </message>
    <message>
        <source>Jump to Selection</source>
        <translation>Ga naar selectie</translation>
    </message>
    <message>
        <source>Keep this term’s exact spelling throughout this text</source>
        <translation>Behoud de exacte schrijfwijze van deze term in de hele tekst</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>less than a minute left</source>
        <translation>Nog minder dan een minuut</translation>
    </message>
    <message>
        <source>Licenses</source>
        <translation>Licenties</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Licht</translation>
    </message>
    <message>
        <source>Link to selection</source>
        <translation>Koppelen aan selectie</translation>
    </message>
    <message>
        <source>Linked external models (kept)</source>
        <translation>Gekoppelde externe modellen (blijven behouden)</translation>
    </message>
    <message>
        <source>Local AI could not start. Please restart the app.</source>
        <translation>De lokale AI kon niet starten. Start de app opnieuw.</translation>
    </message>
    <message>
        <source>Local AI is stopped. Start it again to continue.</source>
        <translation>De lokale AI is gestopt. Start hem opnieuw om verder te gaan.</translation>
    </message>
    <message>
        <source>Make Lower Case</source>
        <translation>Zet in kleine letters</translation>
    </message>
    <message>
        <source>Make Upper Case</source>
        <translation>Zet in hoofdletters</translation>
    </message>
    <message>
        <source>Mark as term</source>
        <translation>Markeren als term</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimaliseer</translation>
    </message>
    <message>
        <source>Model file missing</source>
        <translation>Modelbestand ontbreekt</translation>
    </message>
    <message>
        <source>Model loading timed out</source>
        <translation>Laden van model duurde te lang</translation>
    </message>
    <message>
        <source>Model storage</source>
        <translation>Modelopslag</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>Models also used by Velkarion Dev or Release are kept. Files linked from other folders are not deleted.</source>
        <translation>Modellen die ook door Velkarion Dev of Release worden gebruikt, blijven behouden. Bestanden die vanuit andere mappen zijn gekoppeld, worden niet verwijderd.</translation>
    </message>
    <message>
        <source>Next input</source>
        <translation>Volgende invoer</translation>
    </message>
    <message>
        <source>Next occurrence</source>
        <translation>Volgende vermelding</translation>
    </message>
    <message>
        <source>No explanation yet</source>
        <translation>Nog geen uitleg</translation>
    </message>
    <message>
        <source>No matching licenses.</source>
        <translation>Geen overeenkomende licenties.</translation>
    </message>
    <message>
        <source>Not enough disk space. Free up space, then retry.</source>
        <translation>Onvoldoende schijfruimte. Maak ruimte vrij en probeer het opnieuw.</translation>
    </message>
    <message>
        <source>Not in source</source>
        <translation>Niet in brontekst</translation>
    </message>
    <message>
        <source>Not run when composing</source>
        <translation>Niet uitgevoerd bij opstellen</translation>
    </message>
    <message>
        <source>Only part of the source text was captured. Copy the result and paste it manually.</source>
        <translation>Slechts een deel van de brontekst is overgenomen. Kopieer het resultaat en plak het zelf.</translation>
    </message>
    <message>
        <source>Open Velkarion</source>
        <translation>Open Velkarion</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>Optioneel</translation>
    </message>
    <message>
        <source>Output language</source>
        <translation>Uitvoertaal</translation>
    </message>
    <message>
        <source>Output was cut off; review before use</source>
        <translation>Uitvoer is afgebroken; controleer voor gebruik</translation>
    </message>
    <message>
        <source>Paste and Match Style</source>
        <translation>Plak en pas stijl aan</translation>
    </message>
    <message>
        <source>Paste back into the original app</source>
        <translation>Terugplakken in de oorspronkelijke app</translation>
    </message>
    <message>
        <source>Pending changes</source>
        <translation>Wijzigingen in behandeling</translation>
    </message>
    <message>
        <source>Please check that the required files are installed.</source>
        <translation>Controleer of de benodigde bestanden zijn geïnstalleerd.</translation>
    </message>
    <message>
        <source>Please complete your response.</source>
        <translation>Vul je reactie aan.</translation>
    </message>
    <message>
        <source>Please download the files needed to run the app.
About %1.</source>
        <translation>Download de bestanden die nodig zijn om de app te gebruiken.
Ongeveer %1.</translation>
    </message>
    <message>
        <source>Polite, professional language for clients and external contacts</source>
        <translation>Beleefde, professionele taal voor klanten en externe contacten</translation>
    </message>
    <message>
        <source>Poor result</source>
        <translation>Slecht resultaat</translation>
    </message>
    <message>
        <source>PR comment</source>
        <translation>PR-opmerking</translation>
    </message>
    <message>
        <source>Press the shortcut…</source>
        <translation>Druk op de sneltoets…</translation>
    </message>
    <message>
        <source>Press %1 to send</source>
        <translation>Druk op %1 om te verzenden</translation>
    </message>
    <message>
        <source>Previous input</source>
        <translation>Vorige invoer</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Privacybeleid</translation>
    </message>
    <message>
        <source>Quit %1</source>
        <translation>Stop %1</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>ready</source>
        <translation>gereed</translation>
    </message>
    <message>
        <source>Reapply the saved result, writing notes and editing request without generating again</source>
        <translation>Het bewaarde resultaat, de schrijfnotities en het bewerkingsverzoek opnieuw toepassen zonder opnieuw te genereren</translation>
    </message>
    <message>
        <source>Redo changes</source>
        <translation>Wijzigingen opnieuw toepassen</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Opnieuw</translation>
    </message>
    <message>
        <source>Refine this message</source>
        <translation>Dit bericht verfijnen</translation>
    </message>
    <message>
        <source>Relaxed, professional language for colleagues</source>
        <translation>Ontspannen, professionele taal voor collega’s</translation>
    </message>
    <message>
        <source>Remove and quit</source>
        <translation>Verwijderen en stoppen</translation>
    </message>
    <message>
        <source>Remove downloaded models</source>
        <translation>Gedownloade modellen verwijderen</translation>
    </message>
    <message>
        <source>Remove models and quit?</source>
        <translation>Modellen verwijderen en stoppen?</translation>
    </message>
    <message>
        <source>Removing models closes the app. The next launch downloads any required models again.</source>
        <translation>Als je de modellen verwijdert, wordt de app gesloten. Bij de volgende start worden de benodigde modellen opnieuw gedownload.</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Vervangen</translation>
    </message>
    <message>
        <source>Replaced</source>
        <translation>Tekst vervangen</translation>
    </message>
    <message>
        <source>Reply email (optional)</source>
        <translation>E-mailadres voor antwoord (optioneel)</translation>
    </message>
    <message>
        <source>Reply intent (optional)</source>
        <translation>Bedoeling van het antwoord (optioneel)</translation>
    </message>
    <message>
        <source>Reset to default</source>
        <translation>Standaard herstellen</translation>
    </message>
    <message>
        <source>Restore previous result</source>
        <translation>Vorig resultaat herstellen</translation>
    </message>
    <message>
        <source>Restore the result, writing notes and editing request from before the last changes</source>
        <translation>Het resultaat, de schrijfnotities en het bewerkingsverzoek van vóór de laatste wijzigingen herstellen</translation>
    </message>
    <message>
        <source>Result appears here</source>
        <translation>Het resultaat verschijnt hier</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Opnieuw proberen</translation>
    </message>
    <message>
        <source>Revise message</source>
        <translation>Bericht herzien</translation>
    </message>
    <message>
        <source>Rewrite my text</source>
        <translation>Mijn tekst herschrijven</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Uitvoeren</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Opslaan</translation>
    </message>
    <message>
        <source>Search by name</source>
        <translation>Zoeken op naam</translation>
    </message>
    <message>
        <source>Select a passage in the source</source>
        <translation>Selecteer een passage in de brontekst</translation>
    </message>
    <message>
        <source>Send feedback</source>
        <translation>Feedback sturen</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Verzenden</translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>Verzenden…</translation>
    </message>
    <message>
        <source>Server file missing</source>
        <translation>Serverbestand ontbreekt</translation>
    </message>
    <message>
        <source>Server %1</source>
        <translation>Server %1</translation>
    </message>
    <message>
        <source>Services</source>
        <translation>Voorzieningen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Instellingen</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Instellingen…</translation>
    </message>
    <message>
        <source>Shortcut set</source>
        <translation>Sneltoets ingesteld</translation>
    </message>
    <message>
        <source>Show All</source>
        <translation>Toon alles</translation>
    </message>
    <message>
        <source>Show notes</source>
        <translation>Notities tonen</translation>
    </message>
    <message>
        <source>Show Spelling and Grammar</source>
        <translation>Toon spelling en grammatica</translation>
    </message>
    <message>
        <source>Show Substitutions</source>
        <translation>Toon substituties</translation>
    </message>
    <message>
        <source>Smart Copy/Paste</source>
        <translation>Slim kopiëren/plakken</translation>
    </message>
    <message>
        <source>Smart Dashes</source>
        <translation>Slimme streepjes</translation>
    </message>
    <message>
        <source>Smart Links</source>
        <translation>Slimme koppelingen</translation>
    </message>
    <message>
        <source>Smart Quotes</source>
        <translation>Slimme aanhalingstekens</translation>
    </message>
    <message>
        <source>Some targets need attention</source>
        <translation>Sommige items hebben aandacht nodig</translation>
    </message>
    <message>
        <source>Speaking</source>
        <translation>Voordracht</translation>
    </message>
    <message>
        <source>Speech</source>
        <translation>Spraak</translation>
    </message>
    <message>
        <source>Spelling and Grammar</source>
        <translation>Spelling en grammatica</translation>
    </message>
    <message>
        <source>Start download</source>
        <translation>Download starten</translation>
    </message>
    <message>
        <source>Start from the situation again</source>
        <translation>Opnieuw beginnen bij de situatie</translation>
    </message>
    <message>
        <source>Start Speaking</source>
        <translation>Start met spreken</translation>
    </message>
    <message>
        <source>starting</source>
        <translation>starten</translation>
    </message>
    <message>
        <source>Stop Speaking</source>
        <translation>Stop met spreken</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stoppen</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>gestopt</translation>
    </message>
    <message>
        <source>Stopped.</source>
        <translation>Gestopt.</translation>
    </message>
    <message>
        <source>Substitutions</source>
        <translation>Substituties</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Systeem</translation>
    </message>
    <message>
        <source>Tell me when a new version is available.</source>
        <translation>Laat het me weten als er een nieuwe versie is.</translation>
    </message>
    <message>
        <source>Terms not preserved exactly in the result: </source>
        <translation>Termen die niet exact in het resultaat staan: </translation>
    </message>
    <message>
        <source>Terms of Use</source>
        <translation>Gebruiksvoorwaarden</translation>
    </message>
    <message>
        <source>Text Replacement</source>
        <translation>Tekstvervanging</translation>
    </message>
    <message>
        <source>Text to read aloud in meetings and presentations</source>
        <translation>Tekst om voor te lezen in vergaderingen en presentaties</translation>
    </message>
    <message>
        <source>Thank you for sharing your feedback.</source>
        <translation>Bedankt voor je feedback.</translation>
    </message>
    <message>
        <source>The AI model is loading. Startup can take about 30 seconds when the app is opened. Once ready, later requests will be faster.</source>
        <translation>Het AI-model wordt geladen. Na het openen van de app kan het starten ongeveer 30 seconden duren. Daarna gaan volgende verzoeken sneller.</translation>
    </message>
    <message>
        <source>The AI runtime is missing. Reinstall the AI runtime.</source>
        <translation>De AI-runtime ontbreekt. Installeer de AI-runtime opnieuw.</translation>
    </message>
    <message>
        <source>The AI service did not answer. Check its address and that it is running.</source>
        <translation>De AI-dienst gaf geen antwoord. Controleer het adres en of de dienst draait.</translation>
    </message>
    <message>
        <source>The local AI took too long to answer. Try again.</source>
        <translation>De lokale AI deed er te lang over om te antwoorden. Probeer het opnieuw.</translation>
    </message>
    <message>
        <source>The model declined this text</source>
        <translation>Het model heeft deze tekst geweigerd</translation>
    </message>
    <message>
        <source>The system model is not available on this device.</source>
        <translation>Het systeemmodel is niet beschikbaar op dit apparaat.</translation>
    </message>
    <message>
        <source>The Terms direct Gemma 4 to Apache 2.0. Older models’ use restrictions are not automatically applied to Gemma 4.</source>
        <translation>Volgens de voorwaarden valt Gemma 4 onder Apache 2.0. Gebruiksbeperkingen van oudere modellen gelden niet automatisch voor Gemma 4.</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Thema</translation>
    </message>
    <message>
        <source>Third-Party Notices</source>
        <translation>Kennisgevingen van derden</translation>
    </message>
    <message>
        <source>This document is shown in English.</source>
        <translation>Dit document wordt in het Engels weergegeven.</translation>
    </message>
    <message>
        <source>This text is too long for the local AI. Try a shorter part.</source>
        <translation>Deze tekst is te lang voor de lokale AI. Probeer een korter stuk.</translation>
    </message>
    <message>
        <source>Tone</source>
        <translation>Toon</translation>
    </message>
    <message>
        <source>Transformations</source>
        <translation>Transformaties</translation>
    </message>
    <message>
        <source>Translation and correction run on this device. Check AI results before using them.</source>
        <translation>Vertalen en corrigeren gebeurt op dit apparaat. Controleer AI-resultaten voordat je ze gebruikt.</translation>
    </message>
    <message>
        <source>unavailable</source>
        <translation>niet beschikbaar</translation>
    </message>
    <message>
        <source>Undo deletion</source>
        <translation>Verwijderen ongedaan maken</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Herstel</translation>
    </message>
    <message>
        <source>Unlinked — not applied</source>
        <translation>Niet gekoppeld – niet toegepast</translation>
    </message>
    <message>
        <source>Unverified tone, language, or target</source>
        <translation>Niet-gecontroleerde toon, taal of doel</translation>
    </message>
    <message>
        <source>Use Selection for Find</source>
        <translation>Gebruik selectie om te zoeken</translation>
    </message>
    <message>
        <source>Velkarion could not start.

%1

Settings: %2
Existing settings have not been overwritten.</source>
        <translation>Velkarion kon niet starten.

%1

Instellingen: %2
Bestaande instellingen zijn niet overschreven.</translation>
    </message>
    <message>
        <source>Version 1.0.10.0</source>
        <translation>Versie 1.0.10.0</translation>
    </message>
    <message>
        <source>Version %1 is available.</source>
        <translation>Versie %1 is beschikbaar.</translation>
    </message>
    <message>
        <source>View Licenses</source>
        <translation>Licenties bekijken</translation>
    </message>
    <message>
        <source>Waiting for download…</source>
        <translation>Wachten op download…</translation>
    </message>
    <message>
        <source>Whole text</source>
        <translation>Hele tekst</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Venster</translation>
    </message>
    <message>
        <source>Writing context</source>
        <translation>Schrijfsituatie</translation>
    </message>
    <message>
        <source>Writing notes</source>
        <translation>Schrijfnotities</translation>
    </message>
    <message>
        <source>Writing request or received message</source>
        <translation>Schrijfopdracht of ontvangen bericht</translation>
    </message>
    <message>
        <source>Your settings and writing history will be kept.</source>
        <translation>Je instellingen en schrijfgeschiedenis blijven behouden.</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source> · same</source>
        <translation> · gelijk</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Sluiten</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieer</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Knip</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Verwijder</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Plak</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Selecteer alles</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Weergave</translation>
    </message>
    <message>
        <source>Selected passage only</source>
        <translation>Alleen de geselecteerde passage</translation>
    </message>
    <message>
        <source>More actions</source>
        <translation>Meer acties</translation>
    </message>
    <message>
        <source>No terms or notes yet</source>
        <translation>Nog geen termen of notities</translation>
    </message>
    <message>
        <source>Show a notice when a new version is available</source>
        <translation>Laat een melding zien als er een nieuwe versie is</translation>
    </message>
    <message>
        <source>(data folder not found)</source>
        <translation>(gegevensmap niet gevonden)</translation>
    </message>
    <message>
        <source>Gemma 4 license</source>
        <translation>Gemma 4-licentie</translation>
    </message>
    <message>
        <source>Gemma Terms of Use</source>
        <translation>Gebruiksvoorwaarden van Gemma</translation>
    </message>
    <message>
        <source>Prohibited Use Policy</source>
        <translation>Beleid inzake verboden gebruik</translation>
    </message>
</context>
</TS>
