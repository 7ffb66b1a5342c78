import QtQuick
import QtTest
import Mirvale
import Mirvale.Stationeries
import "qrc:/qml/Mirvale/Stationeries/MVLCalculatorLogic.js" as Logic

// The pocket calculator: its arithmetic as key sequences, and the panel that shows it.
Item {
    id: _root

    width: 800
    height: 800

    MVLCalculator {
        id: _calculator
        canvas: _root
    }

    TestCase {
        id: _test

        name: "Calculator"
        when: windowShown

        function keysOf(text) {
            return text.split(" ").filter(k => k !== "")
        }

        // Key sequences and what the two lines show after them.
        function test_keys_data() {
            return [
                { tag: "percentage added", keys: "5 plus 1 0 percentage equal", result: "5.5" },
                { tag: "percentage of the product", keys: "5 plus 1 0 percentage multiply 2 equal", result: "6" },
                { tag: "percentage multiplied", keys: "2 0 0 multiply 1 0 percentage equal", result: "20" },
                { tag: "six decimals", keys: "1 devided 3 equal", result: "0.333333" },
                { tag: "division by zero", keys: "1 devided 0 equal", result: "Infinity" },
                { tag: "too long", keys: "1 2 3 4 5 6 7 8 9 equal", result: "1.235e+8" },
                { tag: "too long with a point", keys: "1 devided 7 multiply 1 0 0 0 0 0 0 0 equal", result: "1.4286e+6" },
                { tag: "double percentage", keys: "5 0 percentage percentage equal", result: "ERROR" },
                { tag: "precedence", keys: "2 plus 3 multiply 4 minus 6 devided 2 equal", result: "11" },
                { tag: "repeat sum", keys: "3 plus 4 plus equal", result: "14" },
                { tag: "repeat product", keys: "3 multiply equal", result: "9" },
                { tag: "repeat product chain", keys: "2 multiply 3 multiply equal", result: "36" },
                { tag: "repeat quotient", keys: "3 devided equal", result: "1" },
                { tag: "repeat difference", keys: "3 minus equal", result: "0" },
                { tag: "continue from the result", keys: "2 plus 3 equal plus 2 equal", result: "7", process: "5+2" },
                { tag: "digit starts anew", keys: "2 plus 3 equal 4 plus 1 equal", result: "5", process: "4+1" },
                { tag: "negative result continued", keys: "2 minus 5 equal multiply 2 equal", result: "-6" },
                { tag: "sign of the number", keys: "5 negative", result: "", process: "-5" },
                { tag: "sign toggled back", keys: "5 negative negative", result: "", process: "5" },
                { tag: "sign turns plus to minus", keys: "5 plus 3 negative equal", result: "2", process: "5-3" },
                { tag: "sign turns minus to plus", keys: "5 minus 3 negative equal", result: "8", process: "5+3" },
                { tag: "sign of the result", keys: "2 plus 3 equal negative", result: "", process: "-5" },
                { tag: "point starts with 0", keys: "dot 5 plus 1 equal", result: "1.5", process: "0.5+1" },
                { tag: "one point only", keys: "1 dot 2 dot 5", result: "", process: "1.25" },
                { tag: "no digit after percentage", keys: "5 0 percentage 3", result: "", process: "50%" },
                { tag: "operator alone", keys: "plus", result: "", process: "" },
                { tag: "equal alone", keys: "equal", result: "", process: "" },
                { tag: "all clear", keys: "5 plus 3 ac 2 equal", result: "2" },
                { tag: "unknown key", keys: "5 sqrt plus 1 equal", result: "6" },
            ]
        }

        function test_keys(data) {
            const state = Logic.pressAll(Logic.initialState(), keysOf(data.keys))
            compare(state.resultText, data.result)
            if (data.process !== undefined)
                compare(state.processText, data.process)
        }

        // A recognised formula is typed in after a clear; characters that are neither digits nor
        // operators are left out instead of being read as digits.
        function test_formula_data() {
            return [
                { tag: "plain", text: "12+3=", result: "15" },
                { tag: "signs", text: "6×7=", result: "42" },
                { tag: "division sign", text: "9÷3=", result: "3" },
                { tag: "letters and spaces", text: "1a2 + x3=", result: "15" },
                { tag: "nothing usable", text: "abc", result: "" },
            ]
        }

        function test_formula(data) {
            const keys = Logic.keysForFormula(data.text)
            compare(keys[0], "ac")
            compare(Logic.pressAll(Logic.pressAll(Logic.initialState(), keysOf("7 plus")), keys).resultText,
                    data.result)
        }

        function click(name) {
            const key = findChild(_calculator, name)
            verify(key, name)
            mouseClick(key)
        }

        function clickKeys(text) {
            for (const key of keysOf(text))
                click("calculatorKey_" + key)
        }

        // The keys of the panel reach the arithmetic and the lines show the result.
        function test_panelShowsTheResult() {
            _calculator.readyToOpen()
            _calculator.readyToClose()
            _calculator.readyToOpen()
            verify(_calculator.visible)
            clickKeys("1 2 multiply 3 equal")
            compare(findChild(_calculator, "calculatorResult").text, "36")
            compare(findChild(_calculator, "calculatorProcess").text, "12×3")
            verify(!findChild(_calculator, "calculatorKey_handwrite").visible, "no handwriting here")
        }

        // Closed with its own button, the calculator forgets the sum in progress; hidden by the
        // host it keeps it.
        function test_closeAndReopen() {
            _calculator.readyToOpen()
            clickKeys("ac 5 plus")
            click("calculatorClose")
            verify(!_calculator.visible)
            _calculator.readyToOpen()
            compare(findChild(_calculator, "calculatorProcess").text, "")
            clickKeys("3 equal")
            compare(_calculator.resultText, "3")

            clickKeys("ac 5 plus")
            _calculator.visible = false
            _calculator.readyToOpen()
            clickKeys("3 equal")
            compare(_calculator.resultText, "8")
        }

        // Every key and the panel's drag bring the calculator forward.
        function test_touchesAreReported() {
            _calculator.readyToOpen()
            let touches = 0
            const count = () => ++touches
            _calculator.touchCalculator.connect(count)
            click("calculatorKey_7")
            mousePress(_calculator, 5, _calculator.height - 5)
            mouseMove(_calculator, 40, _calculator.height - 5)
            mouseRelease(_calculator, 40, _calculator.height - 5)
            _calculator.touchCalculator.disconnect(count)
            compare(touches, 2)
        }
    }
}
