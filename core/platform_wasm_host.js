// The host's half of the WebAssembly build's platform layer (core/platform_wasm.cpp), run before
// the module starts. In a browser the engine is a Web Worker that speaks UCI over postMessage: the
// page posts a command line as a string (several lines may be joined by '\n'), and every line the
// engine writes comes back as one string message, whole and in order. Under Node the same module
// reads standard input and writes standard output, as the native program does.
//
// The lines go into the module's input queue (galvorin_input_line). Lines that arrive before the
// runtime has started are kept and handed over, in order, when it has.
(function () {
    // The module's own helper threads load this script too; they take no input.
    if (Module['ENVIRONMENT_IS_PTHREAD']) return;

    var isNode = typeof process == 'object' && typeof process.versions == 'object' &&
                 typeof process.versions.node == 'string';
    var started = false;
    var ended = false;
    var waiting = [];
    var inputEnded = false;
    // The engine without threads waits for input by awaiting this promise's resolution.
    var wakeReader = null;

    function wake() {
        if (wakeReader === null) return;
        var resume = wakeReader;
        wakeReader = null;
        resume();
    }

    function handOver(line) {
        var size = lengthBytesUTF8(line) + 1;
        var text = _malloc(size);
        stringToUTF8(line, text, size);
        _galvorin_input_line(text);
        _free(text);
    }

    function deliverLine(line) {
        if (ended) return;
        if (started) {
            handOver(line);
            wake();
        } else {
            waiting.push(line);
        }
    }

    function endInput() {
        inputEnded = true;
        if (!started) return;
        _galvorin_input_end();
        wake();
    }

    Module['onRuntimeInitialized'] = function () {
        started = true;
        waiting.forEach(handOver);
        waiting = [];
        if (inputEnded) _galvorin_input_end();
    };

    // Called by the engine without threads (EM_ASYNC_JS in core/platform_wasm.cpp).
    var channel = typeof MessageChannel == 'function' ? new MessageChannel() : null;
    var afterEvents = [];
    if (channel !== null) {
        channel.port1.onmessage = function () {
            afterEvents.shift()();
        };
    }
    Module['galvorinHost'] = {
        nextInput: function () {
            return new Promise(function (resolve) {
                wakeReader = resolve;
            });
        },
        // Lets the event loop run what waits (a message of the page is such a task) and resumes
        // right after it: a message to itself is not held back as nested timers are.
        yieldToEvents: function () {
            return new Promise(function (resolve) {
                if (isNode) {
                    setImmediate(resolve);
                } else {
                    afterEvents.push(resolve);
                    channel.port2.postMessage(0);
                }
            });
        },
    };

    if (isNode) {
        // Node before version 18.1 has no fetch and this one's fetch takes no file paths: the
        // module's binary is read from beside this script.
        Module['wasmBinary'] = require('fs').readFileSync(__filename.replace(/\.js$/, '.wasm'));
        var partial = '';
        process.stdin.setEncoding('utf8');
        process.stdin.on('data', function (chunk) {
            var lines = (partial + chunk).split('\n');
            partial = lines.pop();
            lines.forEach(deliverLine);
        });
        process.stdin.on('end', function () {
            if (partial !== '') deliverLine(partial);
            partial = '';
            endInput();
        });
    } else {
        Module['print'] = function (line) {
            postMessage(line);
        };
        // "quit" ends the module through exit(), which emscripten completes by throwing an
        // ExitStatus; in a worker that would reach the page as an error. It is the end it
        // stands for: the worker takes no more lines and closes.
        Module['onExit'] = function () {
            ended = true;
            self.close();
        };
        var endsTheModule = function (thrown) {
            return thrown instanceof ExitStatus;
        };
        self.addEventListener('error', function (event) {
            if (endsTheModule(event.error)) event.preventDefault();
        });
        self.addEventListener('unhandledrejection', function (event) {
            if (endsTheModule(event.reason)) event.preventDefault();
        });
        self.onmessage = function (message) {
            String(message.data).split('\n').forEach(deliverLine);
        };
    }
})();
