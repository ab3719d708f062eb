// The site's description editor: a rich-text field with its toolbar, talking
// to the uploader through the web channel object "webObj".
(function () {
    'use strict';

    var emptyContent = '<p><br></p>';
    var editor = null;
    var savedRange = null;
    var webObj = null;

    function insideEditor(node) {
        return node && editor && (node === editor || editor.contains(node));
    }

    // The caret is remembered whenever it moves inside the editor, so that the
    // toolbar and the uploader's insertions act where the user left it.
    function rememberSelection() {
        var selection = window.getSelection();
        if (selection.rangeCount > 0 && insideEditor(selection.getRangeAt(0).startContainer))
            savedRange = selection.getRangeAt(0).cloneRange();
        updateToolbarState();
    }

    function restoreSelection() {
        var selection = window.getSelection();
        if (selection.rangeCount > 0 && insideEditor(selection.getRangeAt(0).startContainer)) {
            editor.focus();
            return;
        }
        editor.focus();
        selection.removeAllRanges();
        if (savedRange && insideEditor(savedRange.startContainer)) {
            selection.addRange(savedRange);
            return;
        }
        var end = document.createRange();
        end.selectNodeContents(editor);
        end.collapse(false);
        selection.addRange(end);
    }

    // A new content has no caret yet: insertions go to its end until the user
    // places one.
    function setContent(html) {
        var selection = window.getSelection();
        if (selection.rangeCount > 0 && insideEditor(selection.getRangeAt(0).startContainer))
            selection.removeAllRanges();
        editor.innerHTML = html ? html : emptyContent;
        savedRange = null;
        updateToolbarState();
    }

    // Puts the HTML where the caret is (at the end when the editor never had
    // one) and leaves the caret behind it.
    function insertAtCaret(html) {
        if (!html)
            return;
        restoreSelection();
        var selection = window.getSelection();
        var range = selection.getRangeAt(0);
        range.deleteContents();
        var fragment = range.createContextualFragment(html);
        var last = fragment.lastChild;
        range.insertNode(fragment);
        if (last) {
            range.setStartAfter(last);
            range.collapse(true);
            selection.removeAllRanges();
            selection.addRange(range);
        }
        rememberSelection();
    }

    // The browser puts a new list inside the paragraph it came from, which is
    // not valid HTML: the list takes the paragraph's place instead.
    function liftListsOutOfParagraphs() {
        var lists = editor.querySelectorAll('p > ul, p > ol');
        for (var i = 0; i < lists.length; ++i) {
            var paragraph = lists[i].parentNode;
            while (paragraph.firstChild)
                paragraph.parentNode.insertBefore(paragraph.firstChild, paragraph);
            paragraph.parentNode.removeChild(paragraph);
        }
    }

    function run(command, value) {
        restoreSelection();
        document.execCommand(command, false, value === undefined ? null : value);
        if (command === 'insertUnorderedList' || command === 'insertOrderedList')
            liftListsOutOfParagraphs();
        rememberSelection();
    }

    function updateToolbarState() {
        var buttons = document.querySelectorAll('#toolbar button[data-command]');
        for (var i = 0; i < buttons.length; ++i) {
            var command = buttons[i].getAttribute('data-command');
            var active = false;
            try {
                active = document.queryCommandState(command);
            } catch (e) {
                active = false;
            }
            buttons[i].classList.toggle('active', active === true);
        }
    }

    function closePopups(except) {
        var popups = document.querySelectorAll('.popup');
        for (var i = 0; i < popups.length; ++i) {
            if (popups[i] !== except)
                popups[i].hidden = true;
        }
    }

    function togglePopup(popup) {
        closePopups(popup);
        popup.hidden = !popup.hidden;
    }

    // Only web and mail addresses become links; "javascript:" and the like never do.
    function linkAddress(text) {
        var address = text.trim();
        if (!address)
            return '';
        if (!/^[a-z][a-z0-9+.-]*:/i.test(address))
            address = 'http://' + address;
        return /^(https?|mailto):/i.test(address) ? address : '';
    }

    function applyLink() {
        var input = document.getElementById('linkAddress');
        var address = linkAddress(input.value);
        closePopups(null);
        input.value = '';
        if (!address)
            return;
        restoreSelection();
        var selection = window.getSelection();
        if (selection.isCollapsed) {
            var anchor = document.createElement('a');
            anchor.href = address;
            anchor.textContent = address;
            insertAtCaret(anchor.outerHTML);
        } else {
            run('createLink', address);
        }
    }

    function setUpToolbar() {
        var toolbar = document.getElementById('toolbar');
        // Pressing a tool must not take the caret out of the text.
        toolbar.addEventListener('mousedown', function (event) {
            if (event.target.tagName !== 'INPUT')
                event.preventDefault();
        });
        var buttons = toolbar.querySelectorAll('button[data-command]');
        for (var i = 0; i < buttons.length; ++i) {
            buttons[i].addEventListener('click', function () {
                closePopups(null);
                run(this.getAttribute('data-command'));
            });
        }

        document.getElementById('colorButton').addEventListener('click', function () {
            togglePopup(document.getElementById('colorMenu'));
        });
        var swatches = toolbar.querySelectorAll('.swatch');
        for (var j = 0; j < swatches.length; ++j) {
            swatches[j].addEventListener('click', function () {
                var colour = this.getAttribute('data-color');
                closePopups(null);
                document.execCommand('styleWithCSS', false, true);
                run('foreColor', colour);
                document.execCommand('styleWithCSS', false, false);
                document.getElementById('currentColor').style.background = colour;
            });
        }

        document.getElementById('linkButton').addEventListener('click', function () {
            var menu = document.getElementById('linkMenu');
            togglePopup(menu);
            if (!menu.hidden)
                document.getElementById('linkAddress').focus();
        });
        document.getElementById('linkApply').addEventListener('click', applyLink);
        document.getElementById('linkCancel').addEventListener('click', function () {
            closePopups(null);
            restoreSelection();
        });
        document.getElementById('linkAddress').addEventListener('keydown', function (event) {
            if (event.key === 'Enter') {
                event.preventDefault();
                applyLink();
            } else if (event.key === 'Escape') {
                closePopups(null);
                restoreSelection();
            }
        });

        document.getElementById('photoButton').addEventListener('click', function () {
            closePopups(null);
            if (webObj)
                webObj.openPhotoUpload();
        });
    }

    function setUpEditor() {
        editor = document.getElementById('editor');
        document.execCommand('defaultParagraphSeparator', false, 'p');
        setContent('');
        document.addEventListener('selectionchange', rememberSelection);
        editor.addEventListener('keyup', rememberSelection);
        editor.addEventListener('mouseup', rememberSelection);
        // An emptied editor keeps one paragraph to type into.
        editor.addEventListener('input', function () {
            if (!editor.firstChild)
                setContent('');
        });
        editor.addEventListener('drop', function (event) {
            event.preventDefault();
        });
    }

    function connectChannel() {
        if (typeof QWebChannel === 'undefined' || typeof qt === 'undefined'
            || !qt.webChannelTransport)
            return;
        new QWebChannel(qt.webChannelTransport, function (channel) {
            webObj = channel.objects.webObj;
            if (!webObj)
                return;
            window.webObj = webObj;
            webObj.editorDataChanged.connect(setContent);
            webObj.insertEditorDataChanged.connect(insertAtCaret);
        });
    }

    // Evaluated by the uploader: the editor's content as one HTML string.
    window.getEditorData = function () {
        return editor ? editor.innerHTML : '';
    };

    document.addEventListener('DOMContentLoaded', function () {
        setUpEditor();
        setUpToolbar();
        connectChannel();
    });
})();
