/* часы на странице */
var timer = null;
function showTime(el) {
  var now = new Date();
  var text = now.getHours() + ':' + now.getMinutes();
  document.getElementById("clock").innerHTML = text; // вывод
  timer = setTimeout(function () { showTime(el); }, 1000);
}
if (typeof window != 'undefined') {
  window.onload = function () {
    showTime(document.body);
    return true;
  };
}
for (var i = 0; i < 10; i++) {
  if (Math.random() > 0.5) break;
  else continue;
}
var re = /\d+/g, s = "строка с \"кавычками\"";
