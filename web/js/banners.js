// The page's banners once the app runs: in the app's language (the app tells it with
// wf_js_banners_language), shown as toasts in the band of the screen where no control of
// the app is (by default at the bottom, above the home bar), so the story's header and
// Back stay free. The informative ones (a photo saved, a new version) leave by themselves
// after a few seconds (?toast=MS changes the delay); the others stay until closed.
// loader.js hands its banners here once this has started (window.wayfable.banners).
mergeInto(LibraryManager.library, {
  $WF_BANNERS: {
    language: 'en',
    delay: 4000,
    timers: {},
    placing: 0,
    LEAVING: { photo: true, update: true, tracking: true },
    LANGUAGES: ['en', 'pt', 'es', 'fr', 'it'],

    // [English text, its translations in the order pt, es, fr, it].
    TEXTS: [
      ["Location is blocked for this site. Allow it in the browser's site settings to see the stories nearest you.", [
        'A localização está bloqueada para este site. Permita-a nas definições do site no navegador para ver as histórias mais perto de si.',
        'La ubicación está bloqueada para este sitio. Permítela en los ajustes del sitio del navegador para ver las historias más cercanas.',
        "La localisation est bloquée pour ce site. Autorisez-la dans les paramètres du site du navigateur pour voir les histoires les plus proches.",
        'La posizione è bloccata per questo sito. Consentila nelle impostazioni del sito del browser per vedere le storie più vicine a te.']],
      ["The camera is blocked for this site. Allow it in the browser's site settings to see the story's characters in the camera picture.", [
        'A câmara está bloqueada para este site. Permita-a nas definições do site no navegador para ver as personagens da história na imagem da câmara.',
        'La cámara está bloqueada para este sitio. Permítela en los ajustes del sitio del navegador para ver a los personajes de la historia en la imagen de la cámara.',
        "La caméra est bloquée pour ce site. Autorisez-la dans les paramètres du site du navigateur pour voir les personnages de l'histoire dans l'image de la caméra.",
        "La fotocamera è bloccata per questo sito. Consentila nelle impostazioni del sito del browser per vedere i personaggi della storia nell'immagine della fotocamera."]],
      ["AR needs the camera: allow it for this site in the browser's settings.", [
        'A RA precisa da câmara: permita-a para este site nas definições do navegador.',
        'La RA necesita la cámara: permítela para este sitio en los ajustes del navegador.',
        "La RA a besoin de la caméra : autorisez-la pour ce site dans les paramètres du navigateur.",
        "La RA ha bisogno della fotocamera: consentila per questo sito nelle impostazioni del browser."]],
      ['Touch the screen to start the AR camera.', [
        'Toque no ecrã para iniciar a câmara de RA.',
        'Toca la pantalla para iniciar la cámara de RA.',
        "Touchez l'écran pour démarrer la caméra de RA.",
        "Tocca lo schermo per avviare la fotocamera RA."]],
      ['The story follows how you turn the phone, not where you walk: stay where you are and it stays in its place.', [
        'A história segue a forma como roda o telemóvel, não o caminho que faz: fique onde está e ela fica no seu lugar.',
        'La historia sigue cómo giras el teléfono, no por dónde caminas: quédate donde estás y se quedará en su sitio.',
        "L'histoire suit la façon dont vous tournez le téléphone, pas vos déplacements : restez où vous êtes et elle reste à sa place.",
        'La storia segue come giri il telefono, non dove cammini: resta dove sei e rimarrà al suo posto.']],
      ['Motion and orientation were not allowed, so the story is shown over a drawn room. To see it in the street, reload the page and allow them when asked.', [
        'O movimento e a orientação não foram permitidos, por isso a história é mostrada numa sala desenhada. Para a ver na rua, recarregue a página e permita-os quando lhe for pedido.',
        'No se permitieron el movimiento y la orientación, así que la historia se muestra en una sala dibujada. Para verla en la calle, recarga la página y permítelos cuando se te pida.',
        "Le mouvement et l'orientation n'ont pas été autorisés : l'histoire s'affiche donc dans une pièce dessinée. Pour la voir dans la rue, rechargez la page et autorisez-les quand on vous le demande.",
        'Movimento e orientamento non sono stati consentiti, quindi la storia è mostrata in una stanza disegnata. Per vederla in strada, ricarica la pagina e consentili quando richiesto.']],
      ['A new version of Way Fable is ready. It starts the next time you open the app.', [
        'Uma nova versão do Way Fable está pronta. Começa da próxima vez que abrir a aplicação.',
        'Una nueva versión de Way Fable está lista. Se inicia la próxima vez que abras la aplicación.',
        "Une nouvelle version de Way Fable est prête. Elle démarre la prochaine fois que vous ouvrez l'application.",
        "Una nuova versione di Way Fable è pronta. Si avvia la prossima volta che apri l'app."]],
      ["This browser does not keep Way Fable's files (private browsing, or no space left). Your language and photos are forgotten when the page closes; open it in a normal window to keep them.", [
        'Este navegador não guarda os ficheiros do Way Fable (navegação privada ou sem espaço). O idioma e as fotos perdem-se quando a página fecha; abra-a numa janela normal para os guardar.',
        'Este navegador no guarda los archivos de Way Fable (navegación privada o sin espacio). Tu idioma y tus fotos se olvidan al cerrar la página; ábrela en una ventana normal para conservarlos.',
        "Ce navigateur ne garde pas les fichiers de Way Fable (navigation privée ou plus de place). Votre langue et vos photos sont oubliées à la fermeture de la page ; ouvrez-la dans une fenêtre normale pour les garder.",
        "Questo browser non conserva i file di Way Fable (navigazione privata o spazio esaurito). La lingua e le foto si perdono alla chiusura della pagina; aprila in una finestra normale per conservarle."]],
      ['Way Fable could not download its files and has not kept them on this phone yet. Connect to the internet and try again.', [
        'O Way Fable não conseguiu transferir os seus ficheiros e ainda não os guardou neste telemóvel. Ligue-se à internet e tente de novo.',
        'Way Fable no pudo descargar sus archivos y aún no los ha guardado en este teléfono. Conéctate a internet y vuelve a intentarlo.',
        "Way Fable n'a pas pu télécharger ses fichiers et ne les a pas encore gardés sur ce téléphone. Connectez-vous à internet et réessayez.",
        "Way Fable non ha potuto scaricare i suoi file e non li ha ancora salvati su questo telefono. Connettiti a internet e riprova."]],
    ],
    // Texts that carry a file name: the English text's pattern (a string: the library's
    // objects cannot hold regular expressions), then the four others with "%s".
    PATTERNS: [
      ["^Photo saved as (.+) in the browser's downloads\\.$", [
        'Foto guardada como %s nas transferências do navegador.',
        'Foto guardada como %s en las descargas del navegador.',
        'Photo enregistrée sous %s dans les téléchargements du navigateur.',
        'Foto salvata come %s nei download del browser.']],
      ["^Your photo (.+) was not shared\\.$", [
        'A sua foto %s não foi partilhada.',
        'Tu foto %s no se ha compartido.',
        "Votre photo %s n'a pas été partagée.",
        'La tua foto %s non è stata condivisa.']],
    ],
    WORDS: [
      ['Close', ['Fechar', 'Cerrar', 'Fermer', 'Chiudi']],
      ['Try again', ['Tentar de novo', 'Reintentar', 'Réessayer', 'Riprova']],
      ['Reload', ['Recarregar', 'Recargar', 'Recharger', 'Ricarica']],
      ['Save again', ['Guardar de novo', 'Guardar de nuevo', 'Enregistrer à nouveau', 'Salva di nuovo']],
      ['Download', ['Transferir', 'Descargar', 'Télécharger', 'Scarica']],
    ],

    // The text in the app's language; a text without a translation stays as it is.
    translate: function (text) {
      var B = WF_BANNERS;
      var index = B.LANGUAGES.indexOf(B.language) - 1;
      if (index < 0) return text;
      var tables = [B.TEXTS, B.WORDS];
      for (var t = 0; t < tables.length; ++t) {
        for (var k = 0; k < tables[t].length; ++k) {
          if (tables[t][k][0] === text) return tables[t][k][1][index];
        }
      }
      for (var i = 0; i < B.PATTERNS.length; ++i) {
        var match = new RegExp(B.PATTERNS[i][0]).exec(text);
        if (match) return B.PATTERNS[i][1][index].replace('%s', match[1]);
      }
      return text;
    },

    list: function () {
      return document.getElementById('notices');
    },

    boxOf: function (kind) {
      var list = WF_BANNERS.list();
      return list && list.querySelector('.notice[data-kind="' + CSS.escape(kind) + '"]');
    },

    remove: function (kind) {
      var B = WF_BANNERS;
      if (B.timers[kind]) {
        clearTimeout(B.timers[kind]);
        delete B.timers[kind];
      }
      var old = B.boxOf(kind);
      if (old) {
        if (old._release) old._release();
        old.remove();
      }
      B.place();
    },

    // The banner loader.js makes (kind, text, options.link, options.release, the retry
    // control), translated, placed clear of the app's controls.
    show: function (kind, text, options, retryLabel, onRetry) {
      var B = WF_BANNERS;
      B.remove(kind);
      var list = B.list();
      if (!list) return null;
      var box = window.wayfable.buildNotice(kind, text, options, retryLabel, onRetry, B.translate,
                                            !!B.LEAVING[kind], function () { B.remove(kind); });
      list.appendChild(box);
      if (B.LEAVING[kind]) {
        B.timers[kind] = setTimeout(function () {
          delete B.timers[kind];
          if (B.boxOf(kind) === box) B.remove(kind);
        }, B.delay);
      }
      B.place();
      return box;
    },

    // Every banner again in the current language.
    retranslate: function () {
      var list = WF_BANNERS.list();
      if (!list) return;
      list.querySelectorAll('.notice').forEach(function (box) {
        var p = box.querySelector('p');
        if (p && box.dataset.english) p.textContent = WF_BANNERS.translate(box.dataset.english);
        box.querySelectorAll('a[data-english], button[data-english]').forEach(function (c) {
          var word = WF_BANNERS.translate(c.dataset.english);
          if (c.classList.contains('dismiss')) c.setAttribute('aria-label', word);
          else c.textContent = word;
        });
      });
    },

    // The app's controls as boxes in CSS pixels of the page.
    controlBoxes: function () {
      if (typeof _wf_web_controls !== 'function') return [];
      try {
        var canvas = Module['canvas'];
        var r = canvas ? canvas.getBoundingClientRect() : { left: 0, top: 0 };
        return JSON.parse(UTF8ToString(_wf_web_controls())).map(function (c) {
          return { top: r.top + c.y, bottom: r.top + c.y + c.h };
        });
      } catch (error) {
        return [];
      }
    },

    // The screen inside the safe area (notch, home bar), in CSS pixels.
    safeArea: function () {
      var probe = document.getElementById('safe-area');
      if (!probe) return { top: 0, bottom: window.innerHeight };
      var r = probe.getBoundingClientRect();
      return { top: r.top, bottom: r.bottom };
    },

    // Puts the toasts in the lowest band of the safe area that no control reaches into
    // and that holds them all; at the bottom when there is none.
    place: function () {
      var B = WF_BANNERS;
      var list = B.list();
      if (!list) return;
      if (list.querySelector('.notice') === null) {
        if (B.placing) {
          clearInterval(B.placing);
          B.placing = 0;
        }
        list.style.bottom = '';
        return;
      }
      // Controls move with the scene: placed again while a banner shows.
      if (!B.placing) B.placing = setInterval(B.place, 500);
      var need = list.getBoundingClientRect().height;
      var safe = B.safeArea();
      var spans = B.controlBoxes().map(function (c) {
        return [Math.max(c.top, safe.top), Math.min(c.bottom, safe.bottom)];
      }).filter(function (s) { return s[1] > s[0]; }).sort(function (a, b) { return a[0] - b[0]; });
      var gaps = [];
      var from = safe.top;
      spans.forEach(function (s) {
        if (s[0] > from) gaps.push([from, s[0]]);
        from = Math.max(from, s[1]);
      });
      if (safe.bottom > from) gaps.push([from, safe.bottom]);
      var end = safe.bottom;
      for (var i = gaps.length - 1; i >= 0; --i) {
        if (gaps[i][1] - gaps[i][0] >= need) {
          end = gaps[i][1];
          break;
        }
      }
      list.style.bottom = Math.max(0, Math.round(window.innerHeight - end)) + 'px';
    },
  },

  $WF_BANNERS__postset:
    'if (typeof window !== "undefined") {' +
    '  var toastDelay = Number(new URLSearchParams(window.location.search).get("toast"));' +
    '  if (toastDelay > 0 && toastDelay <= 60000) WF_BANNERS.delay = toastDelay;' +
    '  window.wayfable = window.wayfable || {};' +
    '  window.wayfable.banners = { show: WF_BANNERS.show, remove: WF_BANNERS.remove, language: function () { return WF_BANNERS.language; } };' +
    '}',

  wf_js_banners_language__deps: ['$WF_BANNERS'],
  wf_js_banners_language: function (codePtr) {
    var code = UTF8ToString(codePtr);
    var B = WF_BANNERS;
    if (B.LANGUAGES.indexOf(code) < 0) code = 'en';
    if (code === B.language) return;
    B.language = code;
    B.retranslate();
  },
});
