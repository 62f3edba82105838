<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt" sourcelanguage="en">
<context>
    <name>Velkarion</name>
    <message>
        <source>About %1</source>
        <translation>Sobre %1</translation>
    </message>
    <message>
        <source>about %1 hr left</source>
        <translation>Faltam cerca de %1 h</translation>
    </message>
    <message>
        <source>about %1 min left</source>
        <translation>Faltam cerca de %1 min</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Sobre</translation>
    </message>
    <message>
        <source>Add a modifier such as Alt or Ctrl</source>
        <translation>Adicione uma tecla modificadora, como Alt ou Ctrl</translation>
    </message>
    <message>
        <source>Add context for this text</source>
        <translation>Adicione contexto para este texto</translation>
    </message>
    <message>
        <source>Add context</source>
        <translation>Adicionar contexto</translation>
    </message>
    <message>
        <source>Add output language</source>
        <translation>Adicionar idioma de saída</translation>
    </message>
    <message>
        <source>AI model files are missing. Check the installation location.</source>
        <translation>Os arquivos do modelo de IA estão faltando. Verifique o local da instalação.</translation>
    </message>
    <message>
        <source>Always on Top</source>
        <translation>Sempre no topo</translation>
    </message>
    <message>
        <source>Another program is using that shortcut</source>
        <translation>Outro programa já está usando esse atalho</translation>
    </message>
    <message>
        <source>Applies the next time the app starts.</source>
        <translation>Será aplicado na próxima vez que o app for iniciado.</translation>
    </message>
    <message>
        <source>Available when the original text field in another app can be verified</source>
        <translation>Disponível quando o campo de texto original no outro app puder ser verificado</translation>
    </message>
    <message>
        <source>Bring All to Front</source>
        <translation>Trazer Tudo para a Frente</translation>
    </message>
    <message>
        <source>Can remove</source>
        <translation>Pode ser removido</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Capitalize</source>
        <translation>Iniciais Maiúsculas</translation>
    </message>
    <message>
        <source>Capture selection</source>
        <translation>Capturar seleção</translation>
    </message>
    <message>
        <source>Casual</source>
        <translation>Descontraído</translation>
    </message>
    <message>
        <source>Change target</source>
        <comment>picker</comment>
        <translation>Alterar destino</translation>
    </message>
    <message>
        <source>Change target</source>
        <comment>note</comment>
        <translation>Alterar destino</translation>
    </message>
    <message>
        <source>Check Document Now</source>
        <translation>Verificar Documento Agora</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Verificar atualizações</translation>
    </message>
    <message>
        <source>Check Grammar With Spelling</source>
        <translation>Verificar Gramática e Ortografia</translation>
    </message>
    <message>
        <source>Check Spelling While Typing</source>
        <translation>Verificar Ortografia ao Digitar</translation>
    </message>
    <message>
        <source>Check your email address.</source>
        <translation>Verifique seu endereço de e-mail.</translation>
    </message>
    <message>
        <source>Checking files…</source>
        <translation>Verificando arquivos…</translation>
    </message>
    <message>
        <source>Checking installed files…</source>
        <translation>Verificando arquivos instalados…</translation>
    </message>
    <message>
        <source>checking</source>
        <translation>verificando</translation>
    </message>
    <message>
        <source>Clear all context</source>
        <translation>Limpar todo o contexto</translation>
    </message>
    <message>
        <source>Clear request</source>
        <translation>Limpar solicitação</translation>
    </message>
    <message>
        <source>Collapse notes</source>
        <translation>Recolher notas</translation>
    </message>
    <message>
        <source>Compose a message</source>
        <translation>Escrever uma mensagem</translation>
    </message>
    <message>
        <source>connected</source>
        <translation>conectado</translation>
    </message>
    <message>
        <source>Connection interrupted. Retrying…</source>
        <translation>Conexão interrompida. Tentando novamente…</translation>
    </message>
    <message>
        <source>Copied</source>
        <translation>Copiado</translation>
    </message>
    <message>
        <source>Apply or clear the writing notes first, then switch the task.</source>
        <translation>Aplique ou limpe as notas de escrita primeiro e depois troque a tarefa.</translation>
    </message>
    <message>
        <source>Every model wrote the same text, so there is nothing to rate</source>
        <translation>Todos os modelos escreveram o mesmo texto, então não há nada para avaliar</translation>
    </message>
    <message>
        <source>Copy only</source>
        <translation>Só copiar</translation>
    </message>
    <message>
        <source>Correct Spelling Automatically</source>
        <translation>Corrigir Ortografia Automaticamente</translation>
    </message>
    <message>
        <source>Could not check installed files. Retry setup.</source>
        <translation>Não foi possível verificar os arquivos instalados. Tente a configuração novamente.</translation>
    </message>
    <message>
        <source>Could not load the document.</source>
        <translation>Não foi possível carregar o documento.</translation>
    </message>
    <message>
        <source>Could not open the link.</source>
        <translation>Não foi possível abrir o link.</translation>
    </message>
    <message>
        <source>Could not save</source>
        <translation>Não foi possível salvar</translation>
    </message>
    <message>
        <source>Could not send your feedback. Please try again shortly.</source>
        <translation>Não foi possível enviar seu feedback. Tente novamente em instantes.</translation>
    </message>
    <message>
        <source>Could not verify the original text field. The result was copied; paste it manually.</source>
        <translation>Não foi possível verificar o campo de texto original. O resultado foi copiado; cole-o manualmente.</translation>
    </message>
    <message>
        <source>Couldn't send right now. We'll send it automatically when connected.</source>
        <translation>Não foi possível enviar agora. Enviaremos automaticamente quando houver conexão.</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Escuro</translation>
    </message>
    <message>
        <source>Data Detectors</source>
        <translation>Detectores de Dados</translation>
    </message>
    <message>
        <source>Describe what to write. For a received message, add a reply instruction in the intent field.</source>
        <translation>Descreva o que escrever. Para uma mensagem recebida, diga como responder no campo de intenção.</translation>
    </message>
    <message>
        <source>Desktop integration failed</source>
        <translation>Falha na integração com a área de trabalho</translation>
    </message>
    <message>
        <source>Display Language</source>
        <translation>Idioma da interface</translation>
    </message>
    <message>
        <source>DM</source>
        <translation>DM</translation>
    </message>
    <message>
        <source>Do not save this request to the usage log</source>
        <translation>Não salvar esta solicitação no registro de uso</translation>
    </message>
    <message>
        <source>Document not found.</source>
        <translation>Documento não encontrado.</translation>
    </message>
    <message>
        <source>Don't log</source>
        <translation>Não registrar</translation>
    </message>
    <message>
        <source>Done editing</source>
        <translation>Concluir edição</translation>
    </message>
    <message>
        <source>Download cancelled. Retry to resume.</source>
        <translation>Download cancelado. Tente novamente para continuar.</translation>
    </message>
    <message>
        <source>Download complete</source>
        <translation>Download concluído</translation>
    </message>
    <message>
        <source>Download the missing AI files to translate and edit offline.
About %1—you can pause and resume anytime.</source>
        <translation>Baixe os arquivos de IA que faltam para traduzir e editar offline.
Cerca de %1 — você pode pausar e retomar quando quiser.</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Baixar</translation>
    </message>
    <message>
        <source>Downloaded models</source>
        <translation>Modelos baixados</translation>
    </message>
    <message>
        <source>Downloading AI model…</source>
        <translation>Baixando modelo de IA…</translation>
    </message>
    <message>
        <source>Downloading required files…</source>
        <translation>Baixando arquivos necessários…</translation>
    </message>
    <message>
        <source>e.g. A status update for a customer</source>
        <translation>ex.: uma atualização de status para um cliente</translation>
    </message>
    <message>
        <source>e.g. Keep my tone, improve flow</source>
        <translation>ex.: manter meu tom, melhorar a fluidez</translation>
    </message>
    <message>
        <source>e.g. Less excited, or shorter</source>
        <translation>ex.: menos empolgado ou mais curto</translation>
    </message>
    <message>
        <source>Edit</source>
        <comment>menu</comment>
        <translation>Edição</translation>
    </message>
    <message>
        <source>Edit</source>
        <comment>button</comment>
        <translation>Editar</translation>
    </message>
    <message>
        <source>Editing request</source>
        <translation>Pedido de edição</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>English and Korean output only (not run)</source>
        <translation>Apenas para saída em inglês e coreano (não executado)</translation>
    </message>
    <message>
        <source>Enter Full Screen</source>
        <translation>Entrar em Tela Cheia</translation>
    </message>
    <message>
        <source>Enter text to translate or rewrite</source>
        <translation>Digite um texto para traduzir ou reescrever</translation>
    </message>
    <message>
        <source>Estimate for this download. File checking and installation follow.</source>
        <translation>Estimativa para este download. Depois vêm a verificação dos arquivos e a instalação.</translation>
    </message>
    <message>
        <source>Estimating time remaining…</source>
        <translation>Estimando o tempo restante…</translation>
    </message>
    <message>
        <source>Evaluation note</source>
        <translation>Nota de avaliação</translation>
    </message>
    <message>
        <source>Excluded app</source>
        <translation>App excluído</translation>
    </message>
    <message>
        <source>Could not read the selection in %1. The clipboard text is shown instead; press Ctrl+R to use it.</source>
        <translation>Não foi possível ler a seleção em %1. Em vez disso, é mostrado o texto da área de transferência; pressione Ctrl+R para usá-lo.</translation>
    </message>
    <message>
        <source>Could not read the selection. The clipboard text is shown instead; press Ctrl+R to use it.</source>
        <translation>Não foi possível ler a seleção. Em vez disso, é mostrado o texto da área de transferência; pressione Ctrl+R para usá-lo.</translation>
    </message>
    <message>
        <source>Exit Full Screen</source>
        <translation>Sair da Tela Cheia</translation>
    </message>
    <message>
        <source>Explain what you mean</source>
        <translation>Explique o que você quer dizer</translation>
    </message>
    <message>
        <source>Feedback is currently unavailable.</source>
        <translation>O feedback não está disponível no momento.</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>Find and Replace…</source>
        <translation>Buscar e Substituir…</translation>
    </message>
    <message>
        <source>Find Next</source>
        <translation>Buscar Próximo</translation>
    </message>
    <message>
        <source>Find Previous</source>
        <translation>Buscar Anterior</translation>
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
        <translation>Concluindo a configuração…</translation>
    </message>
    <message>
        <source>Formal language for official documents</source>
        <translation>Linguagem formal para documentos oficiais</translation>
    </message>
    <message>
        <source>Formal</source>
        <translation>Formal</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Geral</translation>
    </message>
    <message>
        <source>Get ready to write</source>
        <translation>Prepare-se para escrever</translation>
    </message>
    <message>
        <source>Global shortcut is unavailable; choose another shortcut in Settings.</source>
        <translation>O atalho global não está disponível; escolha outro em Configurações.</translation>
    </message>
    <message>
        <source>Global shortcut</source>
        <translation>Atalho global</translation>
    </message>
    <message>
        <source>Good result</source>
        <translation>Bom resultado</translation>
    </message>
    <message>
        <source>Google · Apache License 2.0
Downloaded at first launch and run on this device. Full license text follows.</source>
        <translation>Google · Apache License 2.0
Baixado na primeira inicialização e executado neste dispositivo. O texto completo da licença vem a seguir.</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ajuda</translation>
    </message>
    <message>
        <source>Hide Others</source>
        <translation>Ocultar Outros</translation>
    </message>
    <message>
        <source>Hide %1</source>
        <translation>Ocultar %1</translation>
    </message>
    <message>
        <source>How should this change?</source>
        <translation>O que deve mudar?</translation>
    </message>
    <message>
        <source>If you pasted a message, say how to respond, e.g. thank them warmly.</source>
        <translation>Se você colou uma mensagem, diga como responder, ex.: agradecer calorosamente.</translation>
    </message>
    <message>
        <source>If you would like a reply, enter your email. We only use it to respond to your message.</source>
        <translation>Se quiser uma resposta, informe seu e-mail. Ele será usado apenas para responder à sua mensagem.</translation>
    </message>
    <message>
        <source>Informal Korean without honorific endings (banmal)</source>
        <translation>Coreano informal sem terminações honoríficas (banmal)</translation>
    </message>
    <message>
        <source>Jump to Selection</source>
        <translation>Ir para Seleção</translation>
    </message>
    <message>
        <source>Keep this term’s exact spelling throughout this text</source>
        <translation>Manter a grafia exata deste termo em todo o texto</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Mais tarde</translation>
    </message>
    <message>
        <source>less than a minute left</source>
        <translation>Falta menos de um minuto</translation>
    </message>
    <message>
        <source>Licenses</source>
        <translation>Licenças</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Claro</translation>
    </message>
    <message>
        <source>Link to selection</source>
        <translation>Vincular à seleção</translation>
    </message>
    <message>
        <source>Linked external models (kept)</source>
        <translation>Modelos externos vinculados (mantidos)</translation>
    </message>
    <message>
        <source>Local AI could not start. Please restart the app.</source>
        <translation>Não foi possível iniciar a IA local. Reinicie o app.</translation>
    </message>
    <message>
        <source>Local AI is stopped. Start it again to continue.</source>
        <translation>A IA local está parada. Inicie-a novamente para continuar.</translation>
    </message>
    <message>
        <source>Make Lower Case</source>
        <translation>Minúsculas</translation>
    </message>
    <message>
        <source>Make Upper Case</source>
        <translation>Maiúsculas</translation>
    </message>
    <message>
        <source>Mark as term</source>
        <translation>Marcar como termo</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimizar</translation>
    </message>
    <message>
        <source>Model file missing</source>
        <translation>Arquivo do modelo ausente</translation>
    </message>
    <message>
        <source>Model loading timed out</source>
        <translation>Tempo esgotado ao carregar o modelo</translation>
    </message>
    <message>
        <source>Model storage</source>
        <translation>Armazenamento de modelos</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Modelo</translation>
    </message>
    <message>
        <source>Models also used by Velkarion Dev or Release are kept. Files linked from other folders are not deleted.</source>
        <translation>Os modelos também usados pelo Velkarion Dev ou Release são mantidos. Arquivos vinculados de outras pastas não são apagados.</translation>
    </message>
    <message>
        <source>Next input</source>
        <translation>Próxima entrada</translation>
    </message>
    <message>
        <source>Next occurrence</source>
        <translation>Próxima ocorrência</translation>
    </message>
    <message>
        <source>No explanation yet</source>
        <translation>Ainda sem explicação</translation>
    </message>
    <message>
        <source>No matching licenses.</source>
        <translation>Nenhuma licença corresponde à busca.</translation>
    </message>
    <message>
        <source>Not enough disk space. Free up space, then retry.</source>
        <translation>Espaço em disco insuficiente. Libere espaço e tente novamente.</translation>
    </message>
    <message>
        <source>Not in source</source>
        <translation>Não está no original</translation>
    </message>
    <message>
        <source>Not run when composing</source>
        <translation>Não executado ao escrever</translation>
    </message>
    <message>
        <source>Only part of the source text was captured. Copy the result and paste it manually.</source>
        <translation>Apenas parte do texto original foi capturada. Copie o resultado e cole-o manualmente.</translation>
    </message>
    <message>
        <source>Open Velkarion</source>
        <translation>Abrir o Velkarion</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>Opcional</translation>
    </message>
    <message>
        <source>Output language</source>
        <translation>Idioma de saída</translation>
    </message>
    <message>
        <source>Output was cut off; review before use</source>
        <translation>A saída foi cortada; revise antes de usar</translation>
    </message>
    <message>
        <source>Paste and Match Style</source>
        <translation>Colar e Manter Estilo</translation>
    </message>
    <message>
        <source>Paste back into the original app</source>
        <translation>Colar de volta no app original</translation>
    </message>
    <message>
        <source>Pending changes</source>
        <translation>Alterações pendentes</translation>
    </message>
    <message>
        <source>Please check that the required files are installed.</source>
        <translation>Verifique se os arquivos necessários estão instalados.</translation>
    </message>
    <message>
        <source>Please complete your response.</source>
        <translation>Preencha sua resposta.</translation>
    </message>
    <message>
        <source>Please download the files needed to run the app.
About %1.</source>
        <translation>Baixe os arquivos necessários para executar o app.
Cerca de %1.</translation>
    </message>
    <message>
        <source>Polite, professional language for clients and external contacts</source>
        <translation>Linguagem educada e profissional para clientes e contatos externos</translation>
    </message>
    <message>
        <source>Poor result</source>
        <translation>Resultado ruim</translation>
    </message>
    <message>
        <source>PR comment</source>
        <translation>Comentário de PR</translation>
    </message>
    <message>
        <source>Press the shortcut…</source>
        <translation>Pressione o atalho…</translation>
    </message>
    <message>
        <source>Press %1 to send</source>
        <translation>Pressione %1 para enviar</translation>
    </message>
    <message>
        <source>Previous input</source>
        <translation>Entrada anterior</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Política de Privacidade</translation>
    </message>
    <message>
        <source>Quit %1</source>
        <translation>Encerrar %1</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Encerrar</translation>
    </message>
    <message>
        <source>ready</source>
        <translation>pronto</translation>
    </message>
    <message>
        <source>Reapply the saved result, writing notes and editing request without generating again</source>
        <translation>Reaplicar o resultado salvo, as notas de escrita e o pedido de edição sem gerar novamente</translation>
    </message>
    <message>
        <source>Redo changes</source>
        <translation>Refazer alterações</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Refazer</translation>
    </message>
    <message>
        <source>Refine this message</source>
        <translation>Refinar esta mensagem</translation>
    </message>
    <message>
        <source>Relaxed, professional language for colleagues</source>
        <translation>Linguagem descontraída e profissional para colegas</translation>
    </message>
    <message>
        <source>Remove and quit</source>
        <translation>Remover e encerrar</translation>
    </message>
    <message>
        <source>Remove downloaded models</source>
        <translation>Remover modelos baixados</translation>
    </message>
    <message>
        <source>Remove models and quit?</source>
        <translation>Remover os modelos e encerrar?</translation>
    </message>
    <message>
        <source>Removing models closes the app. The next launch downloads any required models again.</source>
        <translation>Remover os modelos fecha o app. Na próxima inicialização, os modelos necessários serão baixados novamente.</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Substituir</translation>
    </message>
    <message>
        <source>Replaced</source>
        <translation>Substituído</translation>
    </message>
    <message>
        <source>Reply email (optional)</source>
        <translation>E-mail para resposta (opcional)</translation>
    </message>
    <message>
        <source>Reply intent (optional)</source>
        <translation>Intenção da resposta (opcional)</translation>
    </message>
    <message>
        <source>Reset to default</source>
        <translation>Restaurar padrão</translation>
    </message>
    <message>
        <source>Restore previous result</source>
        <translation>Restaurar resultado anterior</translation>
    </message>
    <message>
        <source>Restore the result, writing notes and editing request from before the last changes</source>
        <translation>Restaurar o resultado, as notas de escrita e o pedido de edição de antes das últimas alterações</translation>
    </message>
    <message>
        <source>Result appears here</source>
        <translation>O resultado aparece aqui</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Tentar novamente</translation>
    </message>
    <message>
        <source>Revise message</source>
        <translation>Revisar mensagem</translation>
    </message>
    <message>
        <source>Rewrite my text</source>
        <translation>Reescrever meu texto</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Executar</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Salvar</translation>
    </message>
    <message>
        <source>Search by name</source>
        <translation>Buscar por nome</translation>
    </message>
    <message>
        <source>Select a passage in the source</source>
        <translation>Selecione um trecho do original</translation>
    </message>
    <message>
        <source>Send feedback</source>
        <translation>Enviar feedback</translation>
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
        <translation>Arquivo do servidor ausente</translation>
    </message>
    <message>
        <source>Server %1</source>
        <translation>Servidor %1</translation>
    </message>
    <message>
        <source>Services</source>
        <translation>Serviços</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Configurações</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Configurações…</translation>
    </message>
    <message>
        <source>Shortcut set</source>
        <translation>Atalho definido</translation>
    </message>
    <message>
        <source>Show All</source>
        <translation>Mostrar Tudo</translation>
    </message>
    <message>
        <source>Show notes</source>
        <translation>Mostrar notas</translation>
    </message>
    <message>
        <source>Show Spelling and Grammar</source>
        <translation>Mostrar Ortografia e Gramática</translation>
    </message>
    <message>
        <source>Show Substitutions</source>
        <translation>Mostrar Substituições</translation>
    </message>
    <message>
        <source>Smart Copy/Paste</source>
        <translation>Copiar/Colar Inteligente</translation>
    </message>
    <message>
        <source>Smart Dashes</source>
        <translation>Traços Inteligentes</translation>
    </message>
    <message>
        <source>Smart Links</source>
        <translation>Links Inteligentes</translation>
    </message>
    <message>
        <source>Smart Quotes</source>
        <translation>Aspas Inteligentes</translation>
    </message>
    <message>
        <source>Some targets need attention</source>
        <translation>Alguns itens precisam de atenção</translation>
    </message>
    <message>
        <source>Speaking</source>
        <translation>Fala em público</translation>
    </message>
    <message>
        <source>Speech</source>
        <translation>Fala</translation>
    </message>
    <message>
        <source>Spelling and Grammar</source>
        <translation>Ortografia e Gramática</translation>
    </message>
    <message>
        <source>Start download</source>
        <translation>Iniciar download</translation>
    </message>
    <message>
        <source>Start from the situation again</source>
        <translation>Recomeçar a partir da situação</translation>
    </message>
    <message>
        <source>Start Speaking</source>
        <translation>Iniciar Fala</translation>
    </message>
    <message>
        <source>starting</source>
        <translation>iniciando</translation>
    </message>
    <message>
        <source>Stop Speaking</source>
        <translation>Parar Fala</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Parar</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>parado</translation>
    </message>
    <message>
        <source>Stopped.</source>
        <translation>Interrompido.</translation>
    </message>
    <message>
        <source>Substitutions</source>
        <translation>Substituições</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Sistema</translation>
    </message>
    <message>
        <source>Tell me when a new version is available.</source>
        <translation>Avisar quando houver uma nova versão.</translation>
    </message>
    <message>
        <source>Terms not preserved exactly in the result: </source>
        <translation>Termos não mantidos exatamente no resultado: </translation>
    </message>
    <message>
        <source>Terms of Use</source>
        <translation>Termos de Uso</translation>
    </message>
    <message>
        <source>Text Replacement</source>
        <translation>Substituição de Texto</translation>
    </message>
    <message>
        <source>Text to read aloud in meetings and presentations</source>
        <translation>Texto para ler em voz alta em reuniões e apresentações</translation>
    </message>
    <message>
        <source>Thank you for sharing your feedback.</source>
        <translation>Obrigado por compartilhar seu feedback.</translation>
    </message>
    <message>
        <source>The AI model is loading. Startup can take about 30 seconds when the app is opened. Once ready, later requests will be faster.</source>
        <translation>O modelo de IA está carregando. Ao abrir o app, a inicialização pode levar cerca de 30 segundos. Depois disso, as próximas solicitações serão mais rápidas.</translation>
    </message>
    <message>
        <source>The AI runtime is missing. Reinstall the AI runtime.</source>
        <translation>O runtime de IA está ausente. Reinstale o runtime de IA.</translation>
    </message>
    <message>
        <source>The AI service did not answer. Check its address and that it is running.</source>
        <translation>O serviço de IA não respondeu. Verifique o endereço e se ele está em execução.</translation>
    </message>
    <message>
        <source>The local AI took too long to answer. Try again.</source>
        <translation>A IA local demorou demais para responder. Tente novamente.</translation>
    </message>
    <message>
        <source>The model declined this text</source>
        <translation>O modelo recusou este texto</translation>
    </message>
    <message>
        <source>The system model is not available on this device.</source>
        <translation>O modelo do sistema não está disponível neste dispositivo.</translation>
    </message>
    <message>
        <source>The Terms direct Gemma 4 to Apache 2.0. Older models’ use restrictions are not automatically applied to Gemma 4.</source>
        <translation>Os Termos remetem o Gemma 4 à Apache 2.0. As restrições de uso de modelos anteriores não se aplicam automaticamente ao Gemma 4.</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Tema</translation>
    </message>
    <message>
        <source>Third-Party Notices</source>
        <translation>Avisos de Terceiros</translation>
    </message>
    <message>
        <source>This document is shown in English.</source>
        <translation>Este documento é exibido em inglês.</translation>
    </message>
    <message>
        <source>This text is too long for the local AI. Try a shorter part.</source>
        <translation>Este texto é longo demais para a IA local. Tente um trecho menor.</translation>
    </message>
    <message>
        <source>Tone</source>
        <translation>Tom</translation>
    </message>
    <message>
        <source>Transformations</source>
        <translation>Transformações</translation>
    </message>
    <message>
        <source>Translation and correction run on this device. Check AI results before using them.</source>
        <translation>A tradução e a correção são feitas neste dispositivo. Confira os resultados da IA antes de usá-los.</translation>
    </message>
    <message>
        <source>unavailable</source>
        <translation>indisponível</translation>
    </message>
    <message>
        <source>Undo deletion</source>
        <translation>Desfazer exclusão</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Desfazer</translation>
    </message>
    <message>
        <source>Unlinked — not applied</source>
        <translation>Desvinculado — não aplicado</translation>
    </message>
    <message>
        <source>Unverified tone, language, or target</source>
        <translation>Tom, idioma ou destino não verificado</translation>
    </message>
    <message>
        <source>Use Selection for Find</source>
        <translation>Usar Seleção para Buscar</translation>
    </message>
    <message>
        <source>Velkarion could not start.

%1

Settings: %2
Existing settings have not been overwritten.</source>
        <translation>Não foi possível iniciar o Velkarion.

%1

Configurações: %2
As configurações existentes não foram sobrescritas.</translation>
    </message>
    <message>
        <source>Version 1.0.10.0</source>
        <translation>Versão 1.0.10.0</translation>
    </message>
    <message>
        <source>Version %1 is available.</source>
        <translation>A versão %1 está disponível.</translation>
    </message>
    <message>
        <source>View Licenses</source>
        <translation>Ver licenças</translation>
    </message>
    <message>
        <source>Waiting for download…</source>
        <translation>Aguardando o download…</translation>
    </message>
    <message>
        <source>Whole text</source>
        <translation>Texto inteiro</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Janela</translation>
    </message>
    <message>
        <source>Writing context</source>
        <translation>Contexto da escrita</translation>
    </message>
    <message>
        <source>Writing notes</source>
        <translation>Notas de escrita</translation>
    </message>
    <message>
        <source>Writing request or received message</source>
        <translation>Pedido de escrita ou mensagem recebida</translation>
    </message>
    <message>
        <source>Your settings and writing history will be kept.</source>
        <translation>Suas configurações e seu histórico de escrita serão mantidos.</translation>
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
        <translation>Fechar</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Recortar</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Apagar</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Colar</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Selecionar Tudo</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Visualizar</translation>
    </message>
    <message>
        <source>Selected passage only</source>
        <translation>Somente o trecho selecionado</translation>
    </message>
    <message>
        <source>More actions</source>
        <translation>Mais ações</translation>
    </message>
    <message>
        <source>No terms or notes yet</source>
        <translation>Ainda não há termos nem notas</translation>
    </message>
    <message>
        <source>Show a notice when a new version is available</source>
        <translation>Avisar quando houver uma nova versão</translation>
    </message>
    <message>
        <source>(data folder not found)</source>
        <translation>(pasta de dados não encontrada)</translation>
    </message>
    <message>
        <source>Gemma 4 license</source>
        <translation>Licença do Gemma 4</translation>
    </message>
    <message>
        <source>Gemma Terms of Use</source>
        <translation>Termos de Uso do Gemma</translation>
    </message>
    <message>
        <source>Prohibited Use Policy</source>
        <translation>Política de Uso Proibido</translation>
    </message>
</context>
</TS>
