.pragma library

// The pocket calculator behind MVLCalculator: operator precedence, pocket-calculator percentages
// and a repeat function on "equal". Every key press maps one state to the next; nothing here
// touches the view, and no typed or recognised text is ever evaluated as code.

// Results longer than this (one more with a decimal point) are shown in exponent form.
var validLength = 8

var digitKeys = ["0", "1", "2", "3", "4", "5", "6", "7", "8", "9"]
var operatorKeys = { "plus": "+", "minus": "-", "multiply": "*", "devided": "/" }
var displayedOperators = { "+": "+", "-": "-", "*": "×", "/": "÷" }

// numbers: the numbers entered before the current one; operators: one character after each of
// them; currentNumber: the number being typed (may start with "-" and end with "%");
// processText / resultText: the two display lines.
function initialState() {
    return {
        numbers: [],
        operators: "",
        currentNumber: "",
        hasError: false,
        usingPreviousResult: false,
        processText: "",
        resultText: ""
    }
}

function copyOf(state) {
    const s = Object.assign(initialState(), state)
    s.numbers = (state.numbers || []).slice()
    return s
}

function isDigitKey(key) {
    return digitKeys.indexOf(key) >= 0
}

function isKey(key) {
    return isDigitKey(key) || operatorKeys[key] !== undefined
            || ["ac", "percentage", "negative", "dot", "equal"].indexOf(key) >= 0
}

// The state after pressing `key`; an unknown key changes nothing.
function press(state, key) {
    if (!isKey(key))
        return state
    const s = copyOf(state)
    if (isDigitKey(key)) {
        if (s.currentNumber.endsWith("%"))
            return state
        if (s.usingPreviousResult) {
            s.currentNumber = ""
            s.usingPreviousResult = false
        }
        s.currentNumber += key
        return showInput(s)
    }
    s.usingPreviousResult = false
    if (key === "equal")
        return pressEqual(s)
    if (operatorKeys[key] !== undefined) {
        takePreviousResult(s)
        if (s.currentNumber !== "") {
            s.numbers.push(s.currentNumber)
            s.operators += operatorKeys[key]
            s.currentNumber = ""
        }
    } else if (key === "dot") {
        if (s.currentNumber.indexOf(".") < 0) {
            if (s.currentNumber === "")
                s.currentNumber = "0"
            s.currentNumber += "."
        }
    } else if (key === "ac") {
        s.numbers = []
        s.operators = ""
        s.currentNumber = ""
    } else if (key === "percentage") {
        takePreviousResult(s)
        if (s.currentNumber !== "")
            s.currentNumber += "%"
    } else if (key === "negative") {
        takePreviousResult(s)
        toggleSign(s)
    }
    return showInput(s)
}

// Presses each key of `keys` in turn.
function pressAll(state, keys) {
    return keys.reduce(press, state)
}

// The keys that type a recognised formula, after an "ac". Characters that are neither digits nor
// operators (letters, spaces, brackets a recogniser may return) are left out.
function keysForFormula(text) {
    const named = { "+": "plus", "-": "minus", "*": "multiply", "×": "multiply", "/": "devided",
                    "÷": "devided", ".": "dot", "%": "percentage", "=": "equal" }
    const keys = ["ac"]
    for (const c of String(text)) {
        if (named[c] !== undefined)
            keys.push(named[c])
        else if (isDigitKey(c))
            keys.push(c)
    }
    return keys
}

// After a result, a key that needs a number takes the result as the current number; the next
// digit replaces it.
function takePreviousResult(s) {
    if (s.currentNumber === "" && s.resultText !== "" && !s.hasError) {
        s.currentNumber = s.resultText
        s.usingPreviousResult = true
    }
}

function toggleSign(s) {
    if (s.currentNumber.startsWith("-"))
        s.currentNumber = s.currentNumber.substring(1)
    else if (s.operators.endsWith("-"))
        s.operators = s.operators.slice(0, -1) + "+"
    else if (s.operators.endsWith("+"))
        s.operators = s.operators.slice(0, -1) + "-"
    else
        s.currentNumber = "-" + s.currentNumber
}

function expressionText(numbers, operators, currentNumber) {
    let text = ""
    for (let i = 0; i < numbers.length; ++i)
        text += numbers[i] + (displayedOperators[operators[i]] || "")
    return text + currentNumber
}

function showInput(s) {
    s.resultText = ""
    s.processText = expressionText(s.numbers, s.operators, s.currentNumber)
    return s
}

// "equal" with nothing typed repeats the last operation: "+" adds the whole expression again,
// "-" gives 0, "*" and "/" repeat the trailing product chain.
function pressEqual(s) {
    if (s.currentNumber === "") {
        if (s.operators === "")
            return s
        const i = s.operators.length - 1
        const c = s.operators[i]
        if (c === "+") {
            s.operators += s.operators
            s.numbers = s.numbers.concat(s.numbers.slice(0, i + 1))
        } else if (c === "-") {
            s.numbers = []
            s.operators = ""
        } else {
            s.numbers.push(s.numbers[i])
            for (let k = i - 1; k >= 0 && (s.operators[k] === "*" || s.operators[k] === "/"); --k) {
                const o = s.operators[k]
                s.operators += c === "*" ? o : (o === "*" ? "/" : "*")
                s.numbers.push(s.numbers[k])
            }
        }
    }
    return compute(s)
}

function parseEntry(text, s) {
    if (text === "")
        return { value: 0, isPercent: false }
    if (text.indexOf("%%") >= 0) {
        s.hasError = true
        return { value: NaN, isPercent: false }
    }
    const isPercent = text.endsWith("%")
    const value = parseFloat(text)
    return { value: isPercent ? value / 100 : value, isPercent: isPercent }
}

// "*" and "/" first, left to right; then "+" and "-", left to right.
function evaluate(values, operators) {
    const sums = [values[0]]
    const sumOperators = []
    for (let i = 1; i < values.length; ++i) {
        const o = operators[i - 1]
        if (o === "*")
            sums[sums.length - 1] *= values[i]
        else if (o === "/")
            sums[sums.length - 1] /= values[i]
        else {
            sums.push(values[i])
            sumOperators.push(o)
        }
    }
    let total = sums[0]
    for (let i = 1; i < sums.length; ++i)
        total = sumOperators[i - 1] === "-" ? total - sums[i] : total + sums[i]
    return total
}

function compute(s) {
    // A repeat of a product chain leaves no operator for an empty current number: it adds none.
    if (s.currentNumber !== "" || s.numbers.length === s.operators.length)
        s.numbers.push(s.currentNumber)
    s.hasError = false
    const entries = s.numbers.map(text => parseEntry(text, s))

    const values = []
    let operators = ""
    for (let i = 0; i < entries.length; ++i) {
        const entry = entries[i]
        const before = i > 0 ? s.operators[i - 1] : undefined
        const after = i < entries.length - 1 ? s.operators[i] : undefined
        const additive = before === "+" || before === "-"
        if (entry.isPercent && additive && (after === "*" || after === "/")) {
            // a + p% × q: the percentage p × q of what comes before.
            const q = entries[i + 1].value
            entries[i + 1] = { value: after === "*" ? entry.value * q : entry.value / q,
                               isPercent: true }
            s.operators = s.operators.substring(0, i) + before + s.operators.substring(i + 1)
        } else if (entry.isPercent && additive) {
            // a + p%: a grown (or shrunk) by p.
            const total = evaluate(values, operators)
            values.length = 0
            values.push(total * (before === "+" ? 1 + entry.value : 1 - entry.value))
            operators = ""
        } else {
            if (values.length > 0)
                operators += before
            values.push(entry.value)
        }
    }

    s.resultText = s.hasError ? "ERROR" : formatResult(evaluate(values, operators))
    s.numbers = []
    s.operators = ""
    s.currentNumber = ""
    return s
}

// The shortest form rounded to 6 decimals; exponent form when longer than the display holds.
function formatResult(a) {
    const text = String(Number(a.toFixed(6)))
    const hasDot = text.indexOf(".") >= 0
    if (text.length > validLength + (hasDot ? 1 : 0))
        return a.toExponential(hasDot ? 4 : 3)
    return text
}
