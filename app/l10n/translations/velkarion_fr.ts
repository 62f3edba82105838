<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>Velkarion</name>
    <message>
        <source>About %1</source>
        <translation>À propos de %1</translation>
    </message>
    <message>
        <source>about %1 hr left</source>
        <translation>Environ %1 h restantes</translation>
    </message>
    <message>
        <source>about %1 min left</source>
        <translation>Environ %1 min restantes</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Add a modifier such as Alt or Ctrl</source>
        <translation>Ajoutez une touche de modification, comme Alt ou Ctrl</translation>
    </message>
    <message>
        <source>Add context for this text</source>
        <translation>Ajoutez du contexte pour ce texte</translation>
    </message>
    <message>
        <source>Add context</source>
        <translation>Ajouter du contexte</translation>
    </message>
    <message>
        <source>Add output language</source>
        <translation>Ajouter une langue de sortie</translation>
    </message>
    <message>
        <source>AI model files are missing. Check the installation location.</source>
        <translation>Les fichiers du modèle d’IA sont introuvables. Vérifiez l’emplacement d’installation.</translation>
    </message>
    <message>
        <source>Always on Top</source>
        <translation>Toujours au premier plan</translation>
    </message>
    <message>
        <source>Another program is using that shortcut</source>
        <translation>Ce raccourci est déjà utilisé par un autre programme</translation>
    </message>
    <message>
        <source>Applies the next time the app starts.</source>
        <translation>Prendra effet au prochain démarrage de l’app.</translation>
    </message>
    <message>
        <source>Available when the original text field in another app can be verified</source>
        <translation>Disponible lorsque le champ de texte d’origine de l’autre app peut être vérifié</translation>
    </message>
    <message>
        <source>Bring All to Front</source>
        <translation>Tout ramener au premier plan</translation>
    </message>
    <message>
        <source>Can remove</source>
        <translation>Supprimable</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Capitalize</source>
        <translation>Mettre une majuscule en début de mot</translation>
    </message>
    <message>
        <source>Capture selection</source>
        <translation>Capturer la sélection</translation>
    </message>
    <message>
        <source>Casual</source>
        <translation>Décontracté</translation>
    </message>
    <message>
        <source>Change target</source>
        <comment>picker</comment>
        <translation>Changer la cible</translation>
    </message>
    <message>
        <source>Change target</source>
        <comment>note</comment>
        <translation>Changer la cible</translation>
    </message>
    <message>
        <source>Check Document Now</source>
        <translation>Vérifier le document maintenant</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Rechercher des mises à jour</translation>
    </message>
    <message>
        <source>Check Grammar With Spelling</source>
        <translation>Vérifier la grammaire et l’orthographe</translation>
    </message>
    <message>
        <source>Check Spelling While Typing</source>
        <translation>Vérifier l’orthographe lors de la frappe</translation>
    </message>
    <message>
        <source>Check your email address.</source>
        <translation>Vérifiez votre adresse e-mail.</translation>
    </message>
    <message>
        <source>Checking files…</source>
        <translation>Vérification des fichiers…</translation>
    </message>
    <message>
        <source>Checking installed files…</source>
        <translation>Vérification des fichiers installés…</translation>
    </message>
    <message>
        <source>checking</source>
        <translation>vérification</translation>
    </message>
    <message>
        <source>Clear all context</source>
        <translation>Effacer tout le contexte</translation>
    </message>
    <message>
        <source>Clear request</source>
        <translation>Effacer la demande</translation>
    </message>
    <message>
        <source>Collapse notes</source>
        <translation>Masquer les notes</translation>
    </message>
    <message>
        <source>Compose a message</source>
        <translation>Rédiger un message</translation>
    </message>
    <message>
        <source>connected</source>
        <translation>connecté</translation>
    </message>
    <message>
        <source>Connection interrupted. Retrying…</source>
        <translation>Connexion interrompue. Nouvelle tentative…</translation>
    </message>
    <message>
        <source>Copied</source>
        <translation>Copié</translation>
    </message>
    <message>
        <source>Apply or clear the writing notes first, then switch the task.</source>
        <translation>Appliquez ou effacez d’abord les notes de rédaction, puis changez de tâche.</translation>
    </message>
    <message>
        <source>Every model wrote the same text, so there is nothing to rate</source>
        <translation>Tous les modèles ont écrit le même texte : il n’y a rien à évaluer</translation>
    </message>
    <message>
        <source>Copy only</source>
        <translation>Copier seulement</translation>
    </message>
    <message>
        <source>Correct Spelling Automatically</source>
        <translation>Corriger l’orthographe automatiquement</translation>
    </message>
    <message>
        <source>Could not check installed files. Retry setup.</source>
        <translation>Impossible de vérifier les fichiers installés. Relancez la configuration.</translation>
    </message>
    <message>
        <source>Could not load the document.</source>
        <translation>Impossible de charger le document.</translation>
    </message>
    <message>
        <source>Could not open the link.</source>
        <translation>Impossible d’ouvrir le lien.</translation>
    </message>
    <message>
        <source>Could not save</source>
        <translation>Échec de l’enregistrement</translation>
    </message>
    <message>
        <source>Could not send your feedback. Please try again shortly.</source>
        <translation>Impossible d’envoyer vos commentaires. Réessayez dans quelques instants.</translation>
    </message>
    <message>
        <source>Could not verify the original text field. The result was copied; paste it manually.</source>
        <translation>Impossible de vérifier le champ de texte d’origine. Le résultat a été copié ; collez-le manuellement.</translation>
    </message>
    <message>
        <source>Couldn't send right now. We'll send it automatically when connected.</source>
        <translation>Envoi impossible pour le moment. Il sera envoyé automatiquement une fois la connexion rétablie.</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Sombre</translation>
    </message>
    <message>
        <source>Data Detectors</source>
        <translation>Détection de données</translation>
    </message>
    <message>
        <source>Describe what to write. For a received message, add a reply instruction in the intent field.</source>
        <translation>Décrivez ce qu’il faut écrire. Pour un message reçu, indiquez comment répondre dans le champ d’intention.</translation>
    </message>
    <message>
        <source>Desktop integration failed</source>
        <translation>Échec de l’intégration au bureau</translation>
    </message>
    <message>
        <source>Display Language</source>
        <translation>Langue d’affichage</translation>
    </message>
    <message>
        <source>DM</source>
        <translation>MP</translation>
    </message>
    <message>
        <source>Do not save this request to the usage log</source>
        <translation>Ne pas enregistrer cette demande dans le journal d’utilisation</translation>
    </message>
    <message>
        <source>Document not found.</source>
        <translation>Document introuvable.</translation>
    </message>
    <message>
        <source>Don't log</source>
        <translation>Ne pas journaliser</translation>
    </message>
    <message>
        <source>Done editing</source>
        <translation>Terminer</translation>
    </message>
    <message>
        <source>Download cancelled. Retry to resume.</source>
        <translation>Téléchargement annulé. Réessayez pour le reprendre.</translation>
    </message>
    <message>
        <source>Download complete</source>
        <translation>Téléchargement terminé</translation>
    </message>
    <message>
        <source>Download the missing AI files to translate and edit offline.
About %1—you can pause and resume anytime.</source>
        <translation>Téléchargez les fichiers d’IA manquants pour traduire et corriger hors ligne.
Environ %1 — vous pouvez mettre en pause et reprendre à tout moment.</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Télécharger</translation>
    </message>
    <message>
        <source>Downloaded models</source>
        <translation>Modèles téléchargés</translation>
    </message>
    <message>
        <source>Downloading AI model…</source>
        <translation>Téléchargement du modèle d’IA…</translation>
    </message>
    <message>
        <source>Downloading required files…</source>
        <translation>Téléchargement des fichiers nécessaires…</translation>
    </message>
    <message>
        <source>e.g. A status update for a customer</source>
        <translation>p. ex. un point d’avancement pour un client</translation>
    </message>
    <message>
        <source>e.g. Keep my tone, improve flow</source>
        <translation>p. ex. garder mon ton, rendre le texte plus fluide</translation>
    </message>
    <message>
        <source>e.g. Less excited, or shorter</source>
        <translation>p. ex. moins enthousiaste, ou plus court</translation>
    </message>
    <message>
        <source>Edit</source>
        <comment>menu</comment>
        <translation>Édition</translation>
    </message>
    <message>
        <source>Edit</source>
        <comment>button</comment>
        <translation>Modifier</translation>
    </message>
    <message>
        <source>Editing request</source>
        <translation>Demande de révision</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>English and Korean output only (not run)</source>
        <translation>Uniquement pour une sortie en anglais et en coréen (non exécuté)</translation>
    </message>
    <message>
        <source>Enter Full Screen</source>
        <translation>Activer le mode plein écran</translation>
    </message>
    <message>
        <source>Enter text to translate or rewrite</source>
        <translation>Saisissez un texte à traduire ou à reformuler</translation>
    </message>
    <message>
        <source>Estimate for this download. File checking and installation follow.</source>
        <translation>Estimation pour ce téléchargement. La vérification des fichiers et l’installation suivront.</translation>
    </message>
    <message>
        <source>Estimating time remaining…</source>
        <translation>Estimation du temps restant…</translation>
    </message>
    <message>
        <source>Evaluation note</source>
        <translation>Note d’évaluation</translation>
    </message>
    <message>
        <source>Excluded app</source>
        <translation>App exclue</translation>
    </message>
    <message>
        <source>Could not read the selection in %1. The clipboard text is shown instead; press Ctrl+R to use it.</source>
        <translation>Impossible de lire la sélection dans %1. Le texte du presse-papiers est affiché à la place ; appuyez sur Ctrl+R pour l’utiliser.</translation>
    </message>
    <message>
        <source>Could not read the selection. The clipboard text is shown instead; press Ctrl+R to use it.</source>
        <translation>Impossible de lire la sélection. Le texte du presse-papiers est affiché à la place ; appuyez sur Ctrl+R pour l’utiliser.</translation>
    </message>
    <message>
        <source>Exit Full Screen</source>
        <translation>Quitter le mode plein écran</translation>
    </message>
    <message>
        <source>Explain what you mean</source>
        <translation>Expliquez ce que vous voulez dire</translation>
    </message>
    <message>
        <source>Feedback is currently unavailable.</source>
        <translation>L’envoi de commentaires est indisponible pour le moment.</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Commentaires</translation>
    </message>
    <message>
        <source>Find and Replace…</source>
        <translation>Rechercher et remplacer…</translation>
    </message>
    <message>
        <source>Find Next</source>
        <translation>Rechercher le suivant</translation>
    </message>
    <message>
        <source>Find Previous</source>
        <translation>Rechercher le précédent</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Find…</source>
        <translation>Rechercher…</translation>
    </message>
    <message>
        <source>Finishing setup…</source>
        <translation>Finalisation de la configuration…</translation>
    </message>
    <message>
        <source>Formal language for official documents</source>
        <translation>Langage soutenu pour les documents officiels</translation>
    </message>
    <message>
        <source>Formal</source>
        <translation>Soutenu</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <source>Get ready to write</source>
        <translation>Préparez-vous à écrire</translation>
    </message>
    <message>
        <source>Global shortcut is unavailable; choose another shortcut in Settings.</source>
        <translation>Le raccourci global est indisponible ; choisissez-en un autre dans les Paramètres.</translation>
    </message>
    <message>
        <source>Global shortcut</source>
        <translation>Raccourci global</translation>
    </message>
    <message>
        <source>Good result</source>
        <translation>Bon résultat</translation>
    </message>
    <message>
        <source>Google · Apache License 2.0
Downloaded at first launch and run on this device. Full license text follows.</source>
        <translation>Google · Apache License 2.0
Téléchargé au premier lancement et exécuté sur cet appareil. Le texte intégral de la licence suit.</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Hide Others</source>
        <translation>Masquer les autres</translation>
    </message>
    <message>
        <source>Hide %1</source>
        <translation>Masquer %1</translation>
    </message>
    <message>
        <source>How should this change?</source>
        <translation>Que faut-il changer ?</translation>
    </message>
    <message>
        <source>If you pasted a message, say how to respond, e.g. thank them warmly.</source>
        <translation>Si vous avez collé un message, indiquez comment y répondre, p. ex. remercier chaleureusement.</translation>
    </message>
    <message>
        <source>If you would like a reply, enter your email. We only use it to respond to your message.</source>
        <translation>Si vous souhaitez une réponse, saisissez votre adresse e-mail. Nous ne l’utiliserons que pour vous répondre.</translation>
    </message>
    <message>
        <source>Informal Korean without honorific endings (banmal)</source>
        <translation>Coréen familier sans terminaisons honorifiques (banmal)</translation>
    </message>
    <message>
        <source>Jump to Selection</source>
        <translation>Aller à la sélection</translation>
    </message>
    <message>
        <source>Keep this term’s exact spelling throughout this text</source>
        <translation>Conserver l’orthographe exacte de ce terme dans tout le texte</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Plus tard</translation>
    </message>
    <message>
        <source>less than a minute left</source>
        <translation>Moins d’une minute restante</translation>
    </message>
    <message>
        <source>Licenses</source>
        <translation>Licences</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Clair</translation>
    </message>
    <message>
        <source>Link to selection</source>
        <translation>Lier à la sélection</translation>
    </message>
    <message>
        <source>Linked external models (kept)</source>
        <translation>Modèles externes liés (conservés)</translation>
    </message>
    <message>
        <source>Local AI could not start. Please restart the app.</source>
        <translation>L’IA locale n’a pas pu démarrer. Redémarrez l’app.</translation>
    </message>
    <message>
        <source>Local AI is stopped. Start it again to continue.</source>
        <translation>L’IA locale est arrêtée. Redémarrez-la pour continuer.</translation>
    </message>
    <message>
        <source>Make Lower Case</source>
        <translation>Convertir en minuscules</translation>
    </message>
    <message>
        <source>Make Upper Case</source>
        <translation>Convertir en majuscules</translation>
    </message>
    <message>
        <source>Mark as term</source>
        <translation>Marquer comme terme</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Réduire</translation>
    </message>
    <message>
        <source>Model file missing</source>
        <translation>Fichier du modèle manquant</translation>
    </message>
    <message>
        <source>Model loading timed out</source>
        <translation>Délai de chargement du modèle dépassé</translation>
    </message>
    <message>
        <source>Model storage</source>
        <translation>Stockage des modèles</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Modèle</translation>
    </message>
    <message>
        <source>Models also used by Velkarion Dev or Release are kept. Files linked from other folders are not deleted.</source>
        <translation>Les modèles également utilisés par Velkarion Dev ou Release sont conservés. Les fichiers liés depuis d’autres dossiers ne sont pas supprimés.</translation>
    </message>
    <message>
        <source>Next input</source>
        <translation>Saisie suivante</translation>
    </message>
    <message>
        <source>Next occurrence</source>
        <translation>Occurrence suivante</translation>
    </message>
    <message>
        <source>No explanation yet</source>
        <translation>Pas encore d’explication</translation>
    </message>
    <message>
        <source>No matching licenses.</source>
        <translation>Aucune licence correspondante.</translation>
    </message>
    <message>
        <source>Not enough disk space. Free up space, then retry.</source>
        <translation>Espace disque insuffisant. Libérez de l’espace, puis réessayez.</translation>
    </message>
    <message>
        <source>Not in source</source>
        <translation>Absent du texte source</translation>
    </message>
    <message>
        <source>Not run when composing</source>
        <translation>Non exécuté en rédaction</translation>
    </message>
    <message>
        <source>Only part of the source text was captured. Copy the result and paste it manually.</source>
        <translation>Seule une partie du texte source a été capturée. Copiez le résultat et collez-le manuellement.</translation>
    </message>
    <message>
        <source>Open Velkarion</source>
        <translation>Ouvrir Velkarion</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>Facultatif</translation>
    </message>
    <message>
        <source>Output language</source>
        <translation>Langue de sortie</translation>
    </message>
    <message>
        <source>Output was cut off; review before use</source>
        <translation>La sortie a été tronquée ; relisez-la avant de l’utiliser</translation>
    </message>
    <message>
        <source>Paste and Match Style</source>
        <translation>Coller et adapter le style</translation>
    </message>
    <message>
        <source>Paste back into the original app</source>
        <translation>Recoller dans l’app d’origine</translation>
    </message>
    <message>
        <source>Pending changes</source>
        <translation>Modifications en attente</translation>
    </message>
    <message>
        <source>Please check that the required files are installed.</source>
        <translation>Vérifiez que les fichiers nécessaires sont installés.</translation>
    </message>
    <message>
        <source>Please complete your response.</source>
        <translation>Veuillez compléter votre réponse.</translation>
    </message>
    <message>
        <source>Please download the files needed to run the app.
About %1.</source>
        <translation>Téléchargez les fichiers nécessaires au fonctionnement de l’app.
Environ %1.</translation>
    </message>
    <message>
        <source>Polite, professional language for clients and external contacts</source>
        <translation>Langage courtois et professionnel pour les clients et les contacts externes</translation>
    </message>
    <message>
        <source>Poor result</source>
        <translation>Résultat médiocre</translation>
    </message>
    <message>
        <source>PR comment</source>
        <translation>Commentaire de PR</translation>
    </message>
    <message>
        <source>Press the shortcut…</source>
        <translation>Appuyez sur le raccourci…</translation>
    </message>
    <message>
        <source>Press %1 to send</source>
        <translation>Appuyez sur %1 pour envoyer</translation>
    </message>
    <message>
        <source>Previous input</source>
        <translation>Saisie précédente</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Politique de confidentialité</translation>
    </message>
    <message>
        <source>Quit %1</source>
        <translation>Quitter %1</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>ready</source>
        <translation>prêt</translation>
    </message>
    <message>
        <source>Reapply the saved result, writing notes and editing request without generating again</source>
        <translation>Réappliquer le résultat enregistré, les notes de rédaction et la demande de révision sans nouvelle génération</translation>
    </message>
    <message>
        <source>Redo changes</source>
        <translation>Rétablir les modifications</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Rétablir</translation>
    </message>
    <message>
        <source>Refine this message</source>
        <translation>Affiner ce message</translation>
    </message>
    <message>
        <source>Relaxed, professional language for colleagues</source>
        <translation>Langage détendu et professionnel pour les collègues</translation>
    </message>
    <message>
        <source>Remove and quit</source>
        <translation>Supprimer et quitter</translation>
    </message>
    <message>
        <source>Remove downloaded models</source>
        <translation>Supprimer les modèles téléchargés</translation>
    </message>
    <message>
        <source>Remove models and quit?</source>
        <translation>Supprimer les modèles et quitter ?</translation>
    </message>
    <message>
        <source>Removing models closes the app. The next launch downloads any required models again.</source>
        <translation>La suppression des modèles ferme l’app. Au prochain lancement, les modèles nécessaires seront de nouveau téléchargés.</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Remplacer</translation>
    </message>
    <message>
        <source>Replaced</source>
        <translation>Remplacé</translation>
    </message>
    <message>
        <source>Reply email (optional)</source>
        <translation>E-mail de réponse (facultatif)</translation>
    </message>
    <message>
        <source>Reply intent (optional)</source>
        <translation>Intention de réponse (facultatif)</translation>
    </message>
    <message>
        <source>Reset to default</source>
        <translation>Rétablir la valeur par défaut</translation>
    </message>
    <message>
        <source>Restore previous result</source>
        <translation>Restaurer le résultat précédent</translation>
    </message>
    <message>
        <source>Restore the result, writing notes and editing request from before the last changes</source>
        <translation>Restaurer le résultat, les notes de rédaction et la demande de révision d’avant les dernières modifications</translation>
    </message>
    <message>
        <source>Result appears here</source>
        <translation>Le résultat s’affiche ici</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>Revise message</source>
        <translation>Réviser le message</translation>
    </message>
    <message>
        <source>Rewrite my text</source>
        <translation>Reformuler mon texte</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Lancer</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Search by name</source>
        <translation>Rechercher par nom</translation>
    </message>
    <message>
        <source>Select a passage in the source</source>
        <translation>Sélectionnez un passage du texte source</translation>
    </message>
    <message>
        <source>Send feedback</source>
        <translation>Envoyer des commentaires</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Envoyer</translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>Envoi…</translation>
    </message>
    <message>
        <source>Server file missing</source>
        <translation>Fichier du serveur manquant</translation>
    </message>
    <message>
        <source>Server %1</source>
        <translation>Serveur %1</translation>
    </message>
    <message>
        <source>Services</source>
        <translation>Services</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Paramètres…</translation>
    </message>
    <message>
        <source>Shortcut set</source>
        <translation>Raccourci défini</translation>
    </message>
    <message>
        <source>Show All</source>
        <translation>Tout afficher</translation>
    </message>
    <message>
        <source>Show notes</source>
        <translation>Afficher les notes</translation>
    </message>
    <message>
        <source>Show Spelling and Grammar</source>
        <translation>Afficher Orthographe et grammaire</translation>
    </message>
    <message>
        <source>Show Substitutions</source>
        <translation>Afficher les substitutions</translation>
    </message>
    <message>
        <source>Smart Copy/Paste</source>
        <translation>Copier-coller intelligent</translation>
    </message>
    <message>
        <source>Smart Dashes</source>
        <translation>Tirets intelligents</translation>
    </message>
    <message>
        <source>Smart Links</source>
        <translation>Liens intelligents</translation>
    </message>
    <message>
        <source>Smart Quotes</source>
        <translation>Guillemets intelligents</translation>
    </message>
    <message>
        <source>Some targets need attention</source>
        <translation>Certains éléments nécessitent votre attention</translation>
    </message>
    <message>
        <source>Speaking</source>
        <translation>Prise de parole</translation>
    </message>
    <message>
        <source>Speech</source>
        <translation>Parole</translation>
    </message>
    <message>
        <source>Spelling and Grammar</source>
        <translation>Orthographe et grammaire</translation>
    </message>
    <message>
        <source>Start download</source>
        <translation>Lancer le téléchargement</translation>
    </message>
    <message>
        <source>Start from the situation again</source>
        <translation>Repartir de la situation</translation>
    </message>
    <message>
        <source>Start Speaking</source>
        <translation>Commencer la lecture</translation>
    </message>
    <message>
        <source>starting</source>
        <translation>démarrage</translation>
    </message>
    <message>
        <source>Stop Speaking</source>
        <translation>Arrêter la lecture</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>arrêté</translation>
    </message>
    <message>
        <source>Stopped.</source>
        <translation>Arrêté.</translation>
    </message>
    <message>
        <source>Substitutions</source>
        <translation>Substitutions</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Système</translation>
    </message>
    <message>
        <source>Tell me when a new version is available.</source>
        <translation>Me prévenir lorsqu’une nouvelle version est disponible.</translation>
    </message>
    <message>
        <source>Terms not preserved exactly in the result: </source>
        <translation>Termes non conservés à l’identique dans le résultat : </translation>
    </message>
    <message>
        <source>Terms of Use</source>
        <translation>Conditions d’utilisation</translation>
    </message>
    <message>
        <source>Text Replacement</source>
        <translation>Remplacement de texte</translation>
    </message>
    <message>
        <source>Text to read aloud in meetings and presentations</source>
        <translation>Texte à lire à voix haute en réunion ou en présentation</translation>
    </message>
    <message>
        <source>Thank you for sharing your feedback.</source>
        <translation>Merci pour vos commentaires.</translation>
    </message>
    <message>
        <source>The AI model is loading. Startup can take about 30 seconds when the app is opened. Once ready, later requests will be faster.</source>
        <translation>Le modèle d’IA est en cours de chargement. Le démarrage peut prendre environ 30 secondes à l’ouverture de l’app. Une fois prêt, les demandes suivantes seront plus rapides.</translation>
    </message>
    <message>
        <source>The AI runtime is missing. Reinstall the AI runtime.</source>
        <translation>L’environnement d’exécution de l’IA est manquant. Réinstallez-le.</translation>
    </message>
    <message>
        <source>The AI service did not answer. Check its address and that it is running.</source>
        <translation>Le service d’IA n’a pas répondu. Vérifiez son adresse et qu’il est en marche.</translation>
    </message>
    <message>
        <source>The local AI took too long to answer. Try again.</source>
        <translation>L’IA locale a mis trop de temps à répondre. Réessayez.</translation>
    </message>
    <message>
        <source>The model declined this text</source>
        <translation>Le modèle a refusé ce texte</translation>
    </message>
    <message>
        <source>The system model is not available on this device.</source>
        <translation>Le modèle système n’est pas disponible sur cet appareil.</translation>
    </message>
    <message>
        <source>The Terms direct Gemma 4 to Apache 2.0. Older models’ use restrictions are not automatically applied to Gemma 4.</source>
        <translation>Les Conditions placent Gemma 4 sous Apache 2.0. Les restrictions d’utilisation des modèles antérieurs ne s’appliquent pas automatiquement à Gemma 4.</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Thème</translation>
    </message>
    <message>
        <source>Third-Party Notices</source>
        <translation>Mentions de tiers</translation>
    </message>
    <message>
        <source>This document is shown in English.</source>
        <translation>Ce document est affiché en anglais.</translation>
    </message>
    <message>
        <source>This text is too long for the local AI. Try a shorter part.</source>
        <translation>Ce texte est trop long pour l’IA locale. Essayez avec un passage plus court.</translation>
    </message>
    <message>
        <source>Tone</source>
        <translation>Ton</translation>
    </message>
    <message>
        <source>Transformations</source>
        <translation>Transformations</translation>
    </message>
    <message>
        <source>Translation and correction run on this device. Check AI results before using them.</source>
        <translation>La traduction et la correction s’exécutent sur cet appareil. Vérifiez les résultats de l’IA avant de les utiliser.</translation>
    </message>
    <message>
        <source>unavailable</source>
        <translation>indisponible</translation>
    </message>
    <message>
        <source>Undo deletion</source>
        <translation>Annuler la suppression</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Unlinked — not applied</source>
        <translation>Non lié — non appliqué</translation>
    </message>
    <message>
        <source>Unverified tone, language, or target</source>
        <translation>Ton, langue ou cible non vérifiés</translation>
    </message>
    <message>
        <source>Use Selection for Find</source>
        <translation>Rechercher la sélection</translation>
    </message>
    <message>
        <source>Velkarion could not start.

%1

Settings: %2
Existing settings have not been overwritten.</source>
        <translation>Impossible de démarrer Velkarion.

%1

Paramètres : %2
Les paramètres existants n’ont pas été écrasés.</translation>
    </message>
    <message>
        <source>Version 1.0.10.0</source>
        <translation>Version 1.0.10.0</translation>
    </message>
    <message>
        <source>Version %1 is available.</source>
        <translation>La version %1 est disponible.</translation>
    </message>
    <message>
        <source>View Licenses</source>
        <translation>Voir les licences</translation>
    </message>
    <message>
        <source>Waiting for download…</source>
        <translation>En attente du téléchargement…</translation>
    </message>
    <message>
        <source>Whole text</source>
        <translation>Texte entier</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Fenêtre</translation>
    </message>
    <message>
        <source>Writing context</source>
        <translation>Contexte de rédaction</translation>
    </message>
    <message>
        <source>Writing notes</source>
        <translation>Notes de rédaction</translation>
    </message>
    <message>
        <source>Writing request or received message</source>
        <translation>Demande de rédaction ou message reçu</translation>
    </message>
    <message>
        <source>Your settings and writing history will be kept.</source>
        <translation>Vos paramètres et votre historique de rédaction seront conservés.</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source> · same</source>
        <translation> · identique</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Couper</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Coller</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Tout sélectionner</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Présentation</translation>
    </message>
    <message>
        <source>Selected passage only</source>
        <translation>Passage sélectionné uniquement</translation>
    </message>
    <message>
        <source>More actions</source>
        <translation>Plus d’actions</translation>
    </message>
    <message>
        <source>No terms or notes yet</source>
        <translation>Aucun terme ni aucune note pour l’instant</translation>
    </message>
    <message>
        <source>Show a notice when a new version is available</source>
        <translation>Prévenir quand une nouvelle version est disponible</translation>
    </message>
    <message>
        <source>(data folder not found)</source>
        <translation>(dossier de données introuvable)</translation>
    </message>
    <message>
        <source>Gemma 4 license</source>
        <translation>Licence de Gemma 4</translation>
    </message>
    <message>
        <source>Gemma Terms of Use</source>
        <translation>Conditions d’utilisation de Gemma</translation>
    </message>
    <message>
        <source>Prohibited Use Policy</source>
        <translation>Règles relatives aux utilisations interdites</translation>
    </message>
</context>
</TS>
