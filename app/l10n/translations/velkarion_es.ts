<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>Velkarion</name>
    <message>
        <source>About %1</source>
        <translation>Acerca de %1</translation>
    </message>
    <message>
        <source>about %1 hr left</source>
        <translation>Quedan unas %1 h</translation>
    </message>
    <message>
        <source>about %1 min left</source>
        <translation>Quedan unos %1 min</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Add a modifier such as Alt or Ctrl</source>
        <translation>Añade una tecla modificadora, como Alt o Ctrl</translation>
    </message>
    <message>
        <source>Add context for this text</source>
        <translation>Añade contexto para este texto</translation>
    </message>
    <message>
        <source>Add context</source>
        <translation>Añadir contexto</translation>
    </message>
    <message>
        <source>Add output language</source>
        <translation>Añadir idioma de salida</translation>
    </message>
    <message>
        <source>AI model files are missing. Check the installation location.</source>
        <translation>Faltan los archivos del modelo de IA. Comprueba la ubicación de la instalación.</translation>
    </message>
    <message>
        <source>Always on Top</source>
        <translation>Siempre visible</translation>
    </message>
    <message>
        <source>Another program is using that shortcut</source>
        <translation>Otro programa ya usa ese atajo</translation>
    </message>
    <message>
        <source>Applies the next time the app starts.</source>
        <translation>Se aplicará la próxima vez que se inicie la app.</translation>
    </message>
    <message>
        <source>Available when the original text field in another app can be verified</source>
        <translation>Disponible cuando se puede verificar el campo de texto original de la otra app</translation>
    </message>
    <message>
        <source>Bring All to Front</source>
        <translation>Traer todo al frente</translation>
    </message>
    <message>
        <source>Can remove</source>
        <translation>Se puede eliminar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Capitalize</source>
        <translation>Poner en mayúscula inicial</translation>
    </message>
    <message>
        <source>Capture selection</source>
        <translation>Capturar selección</translation>
    </message>
    <message>
        <source>Casual</source>
        <translation>Informal</translation>
    </message>
    <message>
        <source>Change target</source>
        <comment>picker</comment>
        <translation>Cambiar destino</translation>
    </message>
    <message>
        <source>Change target</source>
        <comment>note</comment>
        <translation>Cambiar destino</translation>
    </message>
    <message>
        <source>Check Document Now</source>
        <translation>Comprobar documento ahora</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Buscar actualizaciones</translation>
    </message>
    <message>
        <source>Check Grammar With Spelling</source>
        <translation>Comprobar gramática con la ortografía</translation>
    </message>
    <message>
        <source>Check Spelling While Typing</source>
        <translation>Comprobar ortografía al escribir</translation>
    </message>
    <message>
        <source>Check your email address.</source>
        <translation>Revisa tu dirección de correo electrónico.</translation>
    </message>
    <message>
        <source>Checking files…</source>
        <translation>Comprobando archivos…</translation>
    </message>
    <message>
        <source>Checking installed files…</source>
        <translation>Comprobando archivos instalados…</translation>
    </message>
    <message>
        <source>checking</source>
        <translation>comprobando</translation>
    </message>
    <message>
        <source>Clear all context</source>
        <translation>Borrar todo el contexto</translation>
    </message>
    <message>
        <source>Clear request</source>
        <translation>Borrar petición</translation>
    </message>
    <message>
        <source>Collapse notes</source>
        <translation>Contraer notas</translation>
    </message>
    <message>
        <source>Compose a message</source>
        <translation>Redactar un mensaje</translation>
    </message>
    <message>
        <source>connected</source>
        <translation>conectado</translation>
    </message>
    <message>
        <source>Connection interrupted. Retrying…</source>
        <translation>Conexión interrumpida. Reintentando…</translation>
    </message>
    <message>
        <source>Copied</source>
        <translation>Copiado</translation>
    </message>
    <message>
        <source>Apply or clear the writing notes first, then switch the task.</source>
        <translation>Aplica o borra primero las notas de redacción y luego cambia la tarea.</translation>
    </message>
    <message>
        <source>Every model wrote the same text, so there is nothing to rate</source>
        <translation>Todos los modelos escribieron el mismo texto, así que no hay nada que valorar</translation>
    </message>
    <message>
        <source>Copy only</source>
        <translation>Solo copiar</translation>
    </message>
    <message>
        <source>Correct Spelling Automatically</source>
        <translation>Corregir ortografía automáticamente</translation>
    </message>
    <message>
        <source>Could not check installed files. Retry setup.</source>
        <translation>No se pudieron comprobar los archivos instalados. Vuelve a intentar la configuración.</translation>
    </message>
    <message>
        <source>Could not load the document.</source>
        <translation>No se pudo cargar el documento.</translation>
    </message>
    <message>
        <source>Could not open the link.</source>
        <translation>No se pudo abrir el enlace.</translation>
    </message>
    <message>
        <source>Could not save</source>
        <translation>No se pudo guardar</translation>
    </message>
    <message>
        <source>Could not send your feedback. Please try again shortly.</source>
        <translation>No se pudieron enviar tus comentarios. Inténtalo de nuevo en unos momentos.</translation>
    </message>
    <message>
        <source>Could not verify the original text field. The result was copied; paste it manually.</source>
        <translation>No se pudo verificar el campo de texto original. Se ha copiado el resultado; pégalo manualmente.</translation>
    </message>
    <message>
        <source>Couldn't send right now. We'll send it automatically when connected.</source>
        <translation>No se ha podido enviar ahora. Lo enviaremos automáticamente cuando haya conexión.</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Oscuro</translation>
    </message>
    <message>
        <source>Data Detectors</source>
        <translation>Detectores de datos</translation>
    </message>
    <message>
        <source>Describe what to write. For a received message, add a reply instruction in the intent field.</source>
        <translation>Describe qué quieres escribir. Si es un mensaje recibido, indica cómo responder en el campo de intención.</translation>
    </message>
    <message>
        <source>Desktop integration failed</source>
        <translation>Error en la integración con el escritorio</translation>
    </message>
    <message>
        <source>Display Language</source>
        <translation>Idioma de la interfaz</translation>
    </message>
    <message>
        <source>DM</source>
        <translation>MD</translation>
    </message>
    <message>
        <source>Do not save this request to the usage log</source>
        <translation>No guardar esta petición en el registro de uso</translation>
    </message>
    <message>
        <source>Document not found.</source>
        <translation>No se encontró el documento.</translation>
    </message>
    <message>
        <source>Don't log</source>
        <translation>No registrar</translation>
    </message>
    <message>
        <source>Done editing</source>
        <translation>Terminar edición</translation>
    </message>
    <message>
        <source>Download cancelled. Retry to resume.</source>
        <translation>Descarga cancelada. Vuelve a intentarlo para reanudarla.</translation>
    </message>
    <message>
        <source>Download complete</source>
        <translation>Descarga completada</translation>
    </message>
    <message>
        <source>Download the missing AI files to translate and edit offline.
About %1—you can pause and resume anytime.</source>
        <translation>Descarga los archivos de IA que faltan para traducir y editar sin conexión.
Unos %1; puedes pausar y reanudar cuando quieras.</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Descargar</translation>
    </message>
    <message>
        <source>Downloaded models</source>
        <translation>Modelos descargados</translation>
    </message>
    <message>
        <source>Downloading AI model…</source>
        <translation>Descargando modelo de IA…</translation>
    </message>
    <message>
        <source>Downloading required files…</source>
        <translation>Descargando archivos necesarios…</translation>
    </message>
    <message>
        <source>e.g. A status update for a customer</source>
        <translation>p. ej., una actualización de estado para un cliente</translation>
    </message>
    <message>
        <source>e.g. Keep my tone, improve flow</source>
        <translation>p. ej., mantén mi tono y mejora la fluidez</translation>
    </message>
    <message>
        <source>e.g. Less excited, or shorter</source>
        <translation>p. ej., menos entusiasta o más breve</translation>
    </message>
    <message>
        <source>Edit</source>
        <comment>menu</comment>
        <translation>Edición</translation>
    </message>
    <message>
        <source>Edit</source>
        <comment>button</comment>
        <translation>Editar</translation>
    </message>
    <message>
        <source>Editing request</source>
        <translation>Petición de edición</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Correo electrónico</translation>
    </message>
    <message>
        <source>English and Korean output only (not run)</source>
        <translation>Solo para salida en inglés y coreano (no ejecutado)</translation>
    </message>
    <message>
        <source>Enter Full Screen</source>
        <translation>Activar pantalla completa</translation>
    </message>
    <message>
        <source>Enter text to translate or rewrite</source>
        <translation>Escribe el texto que quieres traducir o reescribir</translation>
    </message>
    <message>
        <source>Estimate for this download. File checking and installation follow.</source>
        <translation>Estimación para esta descarga. Después se comprueban los archivos y se instalan.</translation>
    </message>
    <message>
        <source>Estimating time remaining…</source>
        <translation>Calculando el tiempo restante…</translation>
    </message>
    <message>
        <source>Evaluation note</source>
        <translation>Nota de evaluación</translation>
    </message>
    <message>
        <source>Excluded app</source>
        <translation>App excluida</translation>
    </message>
    <message>
        <source>Could not read the selection in %1. The clipboard text is shown instead; press Ctrl+R to use it.</source>
        <translation>No se pudo leer la selección en %1. Se muestra el texto del portapapeles en su lugar; pulsa Ctrl+R para usarlo.</translation>
    </message>
    <message>
        <source>Could not read the selection. The clipboard text is shown instead; press Ctrl+R to use it.</source>
        <translation>No se pudo leer la selección. Se muestra el texto del portapapeles en su lugar; pulsa Ctrl+R para usarlo.</translation>
    </message>
    <message>
        <source>Exit Full Screen</source>
        <translation>Salir de pantalla completa</translation>
    </message>
    <message>
        <source>Explain what you mean</source>
        <translation>Explica qué quieres decir</translation>
    </message>
    <message>
        <source>Feedback is currently unavailable.</source>
        <translation>Los comentarios no están disponibles en este momento.</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Comentarios</translation>
    </message>
    <message>
        <source>Find and Replace…</source>
        <translation>Buscar y reemplazar…</translation>
    </message>
    <message>
        <source>Find Next</source>
        <translation>Buscar siguiente</translation>
    </message>
    <message>
        <source>Find Previous</source>
        <translation>Buscar anterior</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>Find…</source>
        <translation>Buscar…</translation>
    </message>
    <message>
        <source>Finishing setup…</source>
        <translation>Finalizando la configuración…</translation>
    </message>
    <message>
        <source>Formal language for official documents</source>
        <translation>Lenguaje formal para documentos oficiales</translation>
    </message>
    <message>
        <source>Formal</source>
        <translation>Formal</translation>
    </message>
    <message>
        <source>General</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Get ready to write</source>
        <translation>Prepárate para escribir</translation>
    </message>
    <message>
        <source>Global shortcut is unavailable; choose another shortcut in Settings.</source>
        <translation>El atajo global no está disponible; elige otro en Ajustes.</translation>
    </message>
    <message>
        <source>Global shortcut</source>
        <translation>Atajo global</translation>
    </message>
    <message>
        <source>Good result</source>
        <translation>Buen resultado</translation>
    </message>
    <message>
        <source>Google · Apache License 2.0
Downloaded at first launch and run on this device. Full license text follows.</source>
        <translation>Google · Apache License 2.0
Se descarga en el primer inicio y se ejecuta en este dispositivo. A continuación figura el texto completo de la licencia.</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>Hide Others</source>
        <translation>Ocultar otros</translation>
    </message>
    <message>
        <source>Hide %1</source>
        <translation>Ocultar %1</translation>
    </message>
    <message>
        <source>How should this change?</source>
        <translation>¿Qué quieres cambiar?</translation>
    </message>
    <message>
        <source>If you pasted a message, say how to respond, e.g. thank them warmly.</source>
        <translation>Si has pegado un mensaje, indica cómo responder; p. ej., agradécelo con calidez.</translation>
    </message>
    <message>
        <source>If you would like a reply, enter your email. We only use it to respond to your message.</source>
        <translation>Si quieres una respuesta, escribe tu correo electrónico. Solo lo usaremos para responder a tu mensaje.</translation>
    </message>
    <message>
        <source>Informal Korean without honorific endings (banmal)</source>
        <translation>Coreano informal sin terminaciones honoríficas (banmal)</translation>
    </message>
    <message>
        <source>Jump to Selection</source>
        <translation>Ir a la selección</translation>
    </message>
    <message>
        <source>Keep this term’s exact spelling throughout this text</source>
        <translation>Mantener la grafía exacta de este término en todo el texto</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Más tarde</translation>
    </message>
    <message>
        <source>less than a minute left</source>
        <translation>Queda menos de un minuto</translation>
    </message>
    <message>
        <source>Licenses</source>
        <translation>Licencias</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Claro</translation>
    </message>
    <message>
        <source>Link to selection</source>
        <translation>Vincular a la selección</translation>
    </message>
    <message>
        <source>Linked external models (kept)</source>
        <translation>Modelos externos vinculados (se conservan)</translation>
    </message>
    <message>
        <source>Local AI could not start. Please restart the app.</source>
        <translation>La IA local no pudo iniciarse. Reinicia la app.</translation>
    </message>
    <message>
        <source>Local AI is stopped. Start it again to continue.</source>
        <translation>La IA local está detenida. Vuelve a iniciarla para continuar.</translation>
    </message>
    <message>
        <source>Make Lower Case</source>
        <translation>Convertir a minúsculas</translation>
    </message>
    <message>
        <source>Make Upper Case</source>
        <translation>Convertir a mayúsculas</translation>
    </message>
    <message>
        <source>Mark as term</source>
        <translation>Marcar como término</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimizar</translation>
    </message>
    <message>
        <source>Model file missing</source>
        <translation>Falta el archivo del modelo</translation>
    </message>
    <message>
        <source>Model loading timed out</source>
        <translation>Se agotó el tiempo de carga del modelo</translation>
    </message>
    <message>
        <source>Model storage</source>
        <translation>Almacenamiento de modelos</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Modelo</translation>
    </message>
    <message>
        <source>Models also used by Velkarion Dev or Release are kept. Files linked from other folders are not deleted.</source>
        <translation>Se conservan los modelos que también usan Velkarion Dev o Release. No se eliminan los archivos vinculados desde otras carpetas.</translation>
    </message>
    <message>
        <source>Next input</source>
        <translation>Entrada siguiente</translation>
    </message>
    <message>
        <source>Next occurrence</source>
        <translation>Siguiente aparición</translation>
    </message>
    <message>
        <source>No explanation yet</source>
        <translation>Aún sin explicación</translation>
    </message>
    <message>
        <source>No matching licenses.</source>
        <translation>No hay licencias que coincidan.</translation>
    </message>
    <message>
        <source>Not enough disk space. Free up space, then retry.</source>
        <translation>No hay suficiente espacio en disco. Libera espacio y vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>Not in source</source>
        <translation>No está en el original</translation>
    </message>
    <message>
        <source>Not run when composing</source>
        <translation>No se ejecuta al redactar</translation>
    </message>
    <message>
        <source>Only part of the source text was captured. Copy the result and paste it manually.</source>
        <translation>Solo se capturó una parte del texto original. Copia el resultado y pégalo manualmente.</translation>
    </message>
    <message>
        <source>Open Velkarion</source>
        <translation>Abrir Velkarion</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>Opcional</translation>
    </message>
    <message>
        <source>Output language</source>
        <translation>Idioma de salida</translation>
    </message>
    <message>
        <source>Output was cut off; review before use</source>
        <translation>La salida se cortó; revísala antes de usarla</translation>
    </message>
    <message>
        <source>Paste and Match Style</source>
        <translation>Pegar y adaptar estilo</translation>
    </message>
    <message>
        <source>Paste back into the original app</source>
        <translation>Pegar de nuevo en la app original</translation>
    </message>
    <message>
        <source>Pending changes</source>
        <translation>Cambios pendientes</translation>
    </message>
    <message>
        <source>Please check that the required files are installed.</source>
        <translation>Comprueba que los archivos necesarios estén instalados.</translation>
    </message>
    <message>
        <source>Please complete your response.</source>
        <translation>Completa tu respuesta.</translation>
    </message>
    <message>
        <source>Please download the files needed to run the app.
About %1.</source>
        <translation>Descarga los archivos necesarios para ejecutar la app.
Unos %1.</translation>
    </message>
    <message>
        <source>Polite, professional language for clients and external contacts</source>
        <translation>Lenguaje cortés y profesional para clientes y contactos externos</translation>
    </message>
    <message>
        <source>Poor result</source>
        <translation>Mal resultado</translation>
    </message>
    <message>
        <source>PR comment</source>
        <translation>Comentario de PR</translation>
    </message>
    <message>
        <source>Press the shortcut…</source>
        <translation>Pulsa el atajo…</translation>
    </message>
    <message>
        <source>Press %1 to send</source>
        <translation>Pulsa %1 para enviar</translation>
    </message>
    <message>
        <source>Previous input</source>
        <translation>Entrada anterior</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Política de privacidad</translation>
    </message>
    <message>
        <source>Quit %1</source>
        <translation>Salir de %1</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>ready</source>
        <translation>listo</translation>
    </message>
    <message>
        <source>Reapply the saved result, writing notes and editing request without generating again</source>
        <translation>Volver a aplicar el resultado guardado, las notas de redacción y la petición de edición sin generar de nuevo</translation>
    </message>
    <message>
        <source>Redo changes</source>
        <translation>Rehacer cambios</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Rehacer</translation>
    </message>
    <message>
        <source>Refine this message</source>
        <translation>Pulir este mensaje</translation>
    </message>
    <message>
        <source>Relaxed, professional language for colleagues</source>
        <translation>Lenguaje distendido y profesional para compañeros</translation>
    </message>
    <message>
        <source>Remove and quit</source>
        <translation>Eliminar y salir</translation>
    </message>
    <message>
        <source>Remove downloaded models</source>
        <translation>Eliminar modelos descargados</translation>
    </message>
    <message>
        <source>Remove models and quit?</source>
        <translation>¿Eliminar los modelos y salir?</translation>
    </message>
    <message>
        <source>Removing models closes the app. The next launch downloads any required models again.</source>
        <translation>Al eliminar los modelos se cierra la app. En el próximo inicio se volverán a descargar los modelos necesarios.</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Reemplazar</translation>
    </message>
    <message>
        <source>Replaced</source>
        <translation>Reemplazado</translation>
    </message>
    <message>
        <source>Reply email (optional)</source>
        <translation>Correo para la respuesta (opcional)</translation>
    </message>
    <message>
        <source>Reply intent (optional)</source>
        <translation>Intención de la respuesta (opcional)</translation>
    </message>
    <message>
        <source>Reset to default</source>
        <translation>Restablecer valor predeterminado</translation>
    </message>
    <message>
        <source>Restore previous result</source>
        <translation>Restaurar resultado anterior</translation>
    </message>
    <message>
        <source>Restore the result, writing notes and editing request from before the last changes</source>
        <translation>Restaurar el resultado, las notas de redacción y la petición de edición de antes de los últimos cambios</translation>
    </message>
    <message>
        <source>Result appears here</source>
        <translation>El resultado aparecerá aquí</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Revise message</source>
        <translation>Revisar mensaje</translation>
    </message>
    <message>
        <source>Rewrite my text</source>
        <translation>Reescribir mi texto</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Ejecutar</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Search by name</source>
        <translation>Buscar por nombre</translation>
    </message>
    <message>
        <source>Select a passage in the source</source>
        <translation>Selecciona un fragmento del original</translation>
    </message>
    <message>
        <source>Send feedback</source>
        <translation>Enviar comentarios</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Enviar</translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>Enviando…</translation>
    </message>
    <message>
        <source>Server file missing</source>
        <translation>Falta el archivo del servidor</translation>
    </message>
    <message>
        <source>Server %1</source>
        <translation>Servidor %1</translation>
    </message>
    <message>
        <source>Services</source>
        <translation>Servicios</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Ajustes</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Ajustes…</translation>
    </message>
    <message>
        <source>Shortcut set</source>
        <translation>Atajo configurado</translation>
    </message>
    <message>
        <source>Show All</source>
        <translation>Mostrar todo</translation>
    </message>
    <message>
        <source>Show notes</source>
        <translation>Mostrar notas</translation>
    </message>
    <message>
        <source>Show Spelling and Grammar</source>
        <translation>Mostrar ortografía y gramática</translation>
    </message>
    <message>
        <source>Show Substitutions</source>
        <translation>Mostrar sustituciones</translation>
    </message>
    <message>
        <source>Smart Copy/Paste</source>
        <translation>Copiar/pegar inteligente</translation>
    </message>
    <message>
        <source>Smart Dashes</source>
        <translation>Guiones inteligentes</translation>
    </message>
    <message>
        <source>Smart Links</source>
        <translation>Enlaces inteligentes</translation>
    </message>
    <message>
        <source>Smart Quotes</source>
        <translation>Comillas tipográficas</translation>
    </message>
    <message>
        <source>Some targets need attention</source>
        <translation>Algunos elementos requieren atención</translation>
    </message>
    <message>
        <source>Speaking</source>
        <translation>Discurso</translation>
    </message>
    <message>
        <source>Speech</source>
        <translation>Voz</translation>
    </message>
    <message>
        <source>Spelling and Grammar</source>
        <translation>Ortografía y gramática</translation>
    </message>
    <message>
        <source>Start download</source>
        <translation>Iniciar descarga</translation>
    </message>
    <message>
        <source>Start from the situation again</source>
        <translation>Empezar de nuevo desde la situación</translation>
    </message>
    <message>
        <source>Start Speaking</source>
        <translation>Iniciar locución</translation>
    </message>
    <message>
        <source>starting</source>
        <translation>iniciando</translation>
    </message>
    <message>
        <source>Stop Speaking</source>
        <translation>Detener locución</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>detenido</translation>
    </message>
    <message>
        <source>Stopped.</source>
        <translation>Detenido.</translation>
    </message>
    <message>
        <source>Substitutions</source>
        <translation>Sustituciones</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Sistema</translation>
    </message>
    <message>
        <source>Tell me when a new version is available.</source>
        <translation>Avisarme cuando haya una nueva versión.</translation>
    </message>
    <message>
        <source>Terms not preserved exactly in the result: </source>
        <translation>Términos que no se conservan exactamente en el resultado: </translation>
    </message>
    <message>
        <source>Terms of Use</source>
        <translation>Condiciones de uso</translation>
    </message>
    <message>
        <source>Text Replacement</source>
        <translation>Sustitución de texto</translation>
    </message>
    <message>
        <source>Text to read aloud in meetings and presentations</source>
        <translation>Texto para leer en voz alta en reuniones y presentaciones</translation>
    </message>
    <message>
        <source>Thank you for sharing your feedback.</source>
        <translation>Gracias por compartir tus comentarios.</translation>
    </message>
    <message>
        <source>The AI model is loading. Startup can take about 30 seconds when the app is opened. Once ready, later requests will be faster.</source>
        <translation>El modelo de IA se está cargando. Al abrir la app, el inicio puede tardar unos 30 segundos. Una vez listo, las siguientes peticiones serán más rápidas.</translation>
    </message>
    <message>
        <source>The AI runtime is missing. Reinstall the AI runtime.</source>
        <translation>Falta el entorno de ejecución de IA. Vuelve a instalarlo.</translation>
    </message>
    <message>
        <source>The AI service did not answer. Check its address and that it is running.</source>
        <translation>El servicio de IA no respondió. Comprueba su dirección y que esté en funcionamiento.</translation>
    </message>
    <message>
        <source>The local AI took too long to answer. Try again.</source>
        <translation>La IA local tardó demasiado en responder. Inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>The model declined this text</source>
        <translation>El modelo rechazó este texto</translation>
    </message>
    <message>
        <source>The system model is not available on this device.</source>
        <translation>El modelo del sistema no está disponible en este dispositivo.</translation>
    </message>
    <message>
        <source>The Terms direct Gemma 4 to Apache 2.0. Older models’ use restrictions are not automatically applied to Gemma 4.</source>
        <translation>Según las condiciones, Gemma 4 se rige por Apache 2.0. Las restricciones de uso de modelos anteriores no se aplican automáticamente a Gemma 4.</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Tema</translation>
    </message>
    <message>
        <source>Third-Party Notices</source>
        <translation>Avisos de terceros</translation>
    </message>
    <message>
        <source>This document is shown in English.</source>
        <translation>Este documento se muestra en inglés.</translation>
    </message>
    <message>
        <source>This text is too long for the local AI. Try a shorter part.</source>
        <translation>Este texto es demasiado largo para la IA local. Prueba con un fragmento más corto.</translation>
    </message>
    <message>
        <source>Tone</source>
        <translation>Tono</translation>
    </message>
    <message>
        <source>Transformations</source>
        <translation>Transformaciones</translation>
    </message>
    <message>
        <source>Translation and correction run on this device. Check AI results before using them.</source>
        <translation>La traducción y la corrección se ejecutan en este dispositivo. Revisa los resultados de la IA antes de usarlos.</translation>
    </message>
    <message>
        <source>unavailable</source>
        <translation>no disponible</translation>
    </message>
    <message>
        <source>Undo deletion</source>
        <translation>Deshacer eliminación</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Deshacer</translation>
    </message>
    <message>
        <source>Unlinked — not applied</source>
        <translation>Sin vincular: no se aplica</translation>
    </message>
    <message>
        <source>Unverified tone, language, or target</source>
        <translation>Tono, idioma o destino sin verificar</translation>
    </message>
    <message>
        <source>Use Selection for Find</source>
        <translation>Usar selección para buscar</translation>
    </message>
    <message>
        <source>Velkarion could not start.

%1

Settings: %2
Existing settings have not been overwritten.</source>
        <translation>No se pudo iniciar Velkarion.

%1

Configuración: %2
No se ha sobrescrito la configuración existente.</translation>
    </message>
    <message>
        <source>Version 1.0.10.0</source>
        <translation>Versión 1.0.10.0</translation>
    </message>
    <message>
        <source>Version %1 is available.</source>
        <translation>La versión %1 está disponible.</translation>
    </message>
    <message>
        <source>View Licenses</source>
        <translation>Ver licencias</translation>
    </message>
    <message>
        <source>Waiting for download…</source>
        <translation>Esperando la descarga…</translation>
    </message>
    <message>
        <source>Whole text</source>
        <translation>Texto completo</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Ventana</translation>
    </message>
    <message>
        <source>Writing context</source>
        <translation>Contexto de redacción</translation>
    </message>
    <message>
        <source>Writing notes</source>
        <translation>Notas de redacción</translation>
    </message>
    <message>
        <source>Writing request or received message</source>
        <translation>Petición de redacción o mensaje recibido</translation>
    </message>
    <message>
        <source>Your settings and writing history will be kept.</source>
        <translation>Se conservarán tus ajustes y tu historial de redacción.</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source> · same</source>
        <translation> · igual</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Cortar</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Pegar</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Seleccionar todo</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Visualización</translation>
    </message>
    <message>
        <source>Selected passage only</source>
        <translation>Solo el fragmento seleccionado</translation>
    </message>
    <message>
        <source>More actions</source>
        <translation>Más acciones</translation>
    </message>
    <message>
        <source>No terms or notes yet</source>
        <translation>Aún no hay términos ni notas</translation>
    </message>
    <message>
        <source>Show a notice when a new version is available</source>
        <translation>Avisar cuando haya una nueva versión</translation>
    </message>
    <message>
        <source>(data folder not found)</source>
        <translation>(no se encontró la carpeta de datos)</translation>
    </message>
    <message>
        <source>Gemma 4 license</source>
        <translation>Licencia de Gemma 4</translation>
    </message>
    <message>
        <source>Gemma Terms of Use</source>
        <translation>Condiciones de uso de Gemma</translation>
    </message>
    <message>
        <source>Prohibited Use Policy</source>
        <translation>Política de uso prohibido</translation>
    </message>
</context>
</TS>
