/*
 * Holds the pages' inline CSS and JavaScript as raw strings and builds the Content-Security-Policy
 * that admits them by digest. The digests are computed at run time from the text handed in, so
 * editing a rule or the script needs no digest changed by hand. A page must write into its style
 * and script elements the very bytes it gave to pageContentPolicy: with one space more, the
 * browser drops the whole element. The line feeds at both ends of the raw strings count too.
 */
#include "documents/page_style_and_script.h"

#include "documents/sha256_digest.h"

namespace darvelo {

// Colours are variables on :root, so the dark scheme only redefines them. A bar's length is the
// sum of up to three classes, since the digest in style-src does not admit style attributes: t4 u7
// d3 give 40% + 7% + .3% = 47.3%, t10 alone gives 100%, and an absent class counts as 0%. The
// .columns widths go by position, so that groups in separate tables line up; adding or moving a
// column means renumbering the nth-child rules.
const std::string_view pageStyleSheet = R"(
:root{color-scheme:light dark;--text:#1c1e21;--soft:#5b6270;--page:#fff;--panel:#f3f5f8;
--line:#d6dae1;--bar:#2f6fd6;--track:#e3e8f0;--empty:#fdecea;--empty-text:#a4262c;
--unnamed:#fff4d6;--unnamed-text:#8a5a00;--link:#1f5fbf;--failure:#fdecea}
@media (prefers-color-scheme:dark){:root{--text:#e6e8eb;--soft:#a2a9b5;--page:#16181c;
--panel:#20242a;--line:#363c45;--bar:#5b9bff;--track:#2c323b;--empty:#3a1f22;
--empty-text:#ff9a9f;--unnamed:#3a3020;--unnamed-text:#f3c468;--link:#8ab4ff;
--failure:#3a1f22}}
*{box-sizing:border-box}
body{margin:0 auto;max-width:72rem;padding:1.5rem;font:15px/1.45 system-ui,sans-serif;
color:var(--text);background:var(--page)}
h1{font-size:1.6rem;margin:0 0 .25rem;word-break:break-all}
h2{font-size:1.25rem;margin:2rem 0 .5rem}h3{font-size:1.05rem;margin:1.25rem 0 .4rem}
a{color:var(--link)}
.status{margin:0 0 1rem;font-weight:600}.status.stopped{color:var(--empty-text)}
table{border-collapse:collapse}
.facts th{text-align:left;font-weight:600;padding:.15rem 1.5rem .15rem 0;color:var(--soft);
vertical-align:top}
.facts td{padding:.15rem 0;word-break:break-all}
.failure{background:var(--failure);border-left:.3rem solid var(--empty-text);
padding:.5rem 1rem;margin:1rem 0}
.failure h2{margin-top:.25rem}
.missing{color:var(--soft);font-style:italic}
.legend{color:var(--soft)}
.group{content-visibility:auto;contain-intrinsic-size:auto 7000px}
.columns{width:100%;table-layout:fixed;font-variant-numeric:tabular-nums}
.columns th,.columns td{padding:.2rem .5rem;border-bottom:1px solid var(--line);
text-align:left;vertical-align:middle;overflow-wrap:anywhere}
.columns th{background:var(--panel)}
.columns :is(th,td):nth-child(1){width:5rem;text-align:right}
.columns :is(th,td):nth-child(3){width:8rem;text-align:right}
.columns :is(th,td):nth-child(4){width:14rem}
.columns :is(th,td):nth-child(5){width:6rem;text-align:right}
.columns th button{font:inherit;font-weight:600;color:inherit;background:none;border:0;
padding:0;cursor:pointer}
.columns th[aria-sort=ascending] button::after{content:" \25B2"}
.columns th[aria-sort=descending] button::after{content:" \25BC"}
tr.empty td{background:var(--empty)}tr.unnamed td:nth-child(2){background:var(--unnamed)}
.mark{display:inline-block;font-size:.8em;font-weight:600;padding:0 .35em;
border-radius:.25em;margin-left:.3em}
.mark.empty{color:var(--empty-text);border:1px solid var(--empty-text)}
.mark.unnamed{color:var(--unnamed-text);border:1px solid var(--unnamed-text);margin-left:0}
.bar{display:inline-block;vertical-align:middle;width:8rem;height:.8rem;margin-right:.5rem;
background:var(--track)}
.bar::after{content:"";display:block;height:100%;background:var(--bar);
width:calc(var(--t,0%) + var(--u,0%) + var(--d,0%))}
.t1{--t:10%}.t2{--t:20%}.t3{--t:30%}.t4{--t:40%}.t5{--t:50%}.t6{--t:60%}.t7{--t:70%}
.t8{--t:80%}.t9{--t:90%}.t10{--t:100%}
.u1{--u:1%}.u2{--u:2%}.u3{--u:3%}.u4{--u:4%}.u5{--u:5%}.u6{--u:6%}.u7{--u:7%}.u8{--u:8%}
.u9{--u:9%}
.d1{--d:.1%}.d2{--d:.2%}.d3{--d:.3%}.d4{--d:.4%}.d5{--d:.5%}.d6{--d:.6%}.d7{--d:.7%}
.d8{--d:.8%}.d9{--d:.9%}
.findings{margin:0;padding-left:1.5rem}
.findings li{margin:.1rem 0;overflow-wrap:anywhere}
.findings a{text-decoration:none}.findings a:hover{text-decoration:underline}
:target{outline:2px solid var(--bar);outline-offset:2px}
.alphabetical{display:grid;grid-template-columns:repeat(auto-fill,minmax(14rem,1fr));
column-gap:2rem;margin:0;padding:0;list-style-position:inside}
.alphabetical li{overflow-wrap:anywhere}
@page{size:A4;margin:15mm}
@media print{body{max-width:none;padding:0;font-size:10pt}
*{-webkit-print-color-adjust:exact;print-color-adjust:exact}
tr,li{break-inside:avoid}a{color:inherit;text-decoration:none}}
)";

// The headings become buttons only here, so without the script they stay plain text. The first
// click sorts ascending, the next on the same heading descending. Only compare is multiplied by
// order, so ties stay ascending by the first cell both ways; a number cell that does not parse
// counts as 0. The group sizes are read before any row moves, because append takes a row out of
// its old body: sizes 250, 250 and 100 receive rows 0 to 249, 250 to 499 and 500 to 599.
const std::string_view pageSortScript = R"(
"use strict";
(() => {
  const table = document.getElementById("column-table");
  if (!table) return;
  const bodies = [...document.querySelectorAll("#columns tbody")];
  const headings = [...table.tHead.rows[0].cells];
  const collator = new Intl.Collator(undefined, {sensitivity: "base", numeric: true});
  const numberAt = (row, k) => parseFloat(row.cells[k].textContent) || 0;
  const nameAt = (row, k) => row.cells[k].dataset.value ?? row.cells[k].textContent;
  headings.forEach((heading, k) => {
    const kind = heading.dataset.sort;
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = heading.textContent;
    heading.replaceChildren(button);
    button.addEventListener("click", () => {
      const descending = heading.getAttribute("aria-sort") === "ascending";
      headings.forEach((other) => other.removeAttribute("aria-sort"));
      heading.setAttribute("aria-sort", descending ? "descending" : "ascending");
      const order = descending ? -1 : 1;
      const compare = kind === "number" ? (a, b) => numberAt(a, k) - numberAt(b, k)
                                        : (a, b) => collator.compare(nameAt(a, k), nameAt(b, k));
      const sizes = bodies.map((body) => body.rows.length);
      const rows = bodies.flatMap((body) => [...body.rows]);
      rows.sort((a, b) => order * compare(a, b) || numberAt(a, 0) - numberAt(b, 0));
      let next = 0;
      bodies.forEach((body, g) => {
        const part = document.createDocumentFragment();
        rows.slice(next, next += sizes[g]).forEach((row) => part.append(row));
        body.append(part);
      });
    });
  });
})();
)";

// Works only together with pageStyleSheet, whose variables such as --page and --line it uses. A k-
// class sets a cell's hue and an s class how much of it is mixed into the page colour, from 18% at
// s0 to 100% at s10; from s6 up the text is dark in both schemes. Row heads and blocks are
// separate boxes side by side, so their heights must agree: 11rem for the corner and the column
// heads, 2.6rem for the rows. Change one alone and names no longer face their cells.
const std::string_view setPageStyleSheet = R"(
body.set{max-width:90rem}
.k-present{--k:#6cbf73}.k-case{--k:#74a9ef}.k-spelling{--k:#b397f0}.k-renamed{--k:#f4a259}
.k-missing{--k:#ef6f6f}.k-moved{--k:#4fc9bf}.k-emptied{--k:#b5b0a6}.k-extra{--k:#efcf4f}
.k-duplicate{--k:#ee94cb}
.s0{--s:18%}.s1{--s:26%}.s2{--s:34%}.s3{--s:42%}.s4{--s:50%}.s5{--s:58%}.s6{--s:66%}
.s7{--s:74%}.s8{--s:82%}.s9{--s:91%}.s10{--s:100%}
.cell-legend{list-style:none;margin:.5rem 0 1rem;padding:0;display:grid;
grid-template-columns:repeat(auto-fill,minmax(24rem,1fr));gap:.25rem 1.5rem}
.cell,.block td{font:600 12px/1.6rem ui-monospace,monospace;text-align:center;
background:color-mix(in srgb,var(--k) var(--s),var(--page))}
.cell{display:inline-block;width:1.6rem;height:1.6rem;color:#111}
.s6,.s7,.s8,.s9,.s10{color:#111}
.matrix{display:flex;align-items:flex-start;overflow:auto;max-height:75vh;
border:1px solid var(--line)}
.matrix .heads{position:sticky;left:0;z-index:2;flex:none;width:20rem;
background:var(--panel)}
.matrix .corner{position:sticky;top:0;z-index:3;height:11rem;padding:.3rem .6rem;
display:flex;align-items:flex-end;font-weight:600;background:var(--panel)}
.matrix .row-head{height:2.6rem;padding:.15rem .6rem;line-height:1.15rem;overflow:hidden;
white-space:nowrap;text-overflow:ellipsis;border-top:1px solid var(--line)}
.block{flex:none;content-visibility:auto;contain-intrinsic-size:auto 409.6rem auto 14rem}
.block table{border-collapse:collapse;table-layout:fixed}
.block thead th{position:sticky;top:0;z-index:1;height:11rem;padding:.3rem 0 .3rem;
background:var(--panel);vertical-align:bottom;font-weight:400;width:1.6rem;max-width:1.6rem;
overflow:hidden}
.block thead th span{display:inline-block;writing-mode:vertical-rl;
transform:rotate(180deg);max-height:10.4rem;overflow:hidden;text-overflow:ellipsis;
white-space:nowrap}
.block thead th:is(.extra,.duplicate) span{font-style:italic}
.block td{width:1.6rem;min-width:1.6rem;max-width:1.6rem;height:2.6rem;padding:0;
border:1px solid var(--page);white-space:nowrap}
.block td:empty{background:none}
.failed{margin:0;padding-left:1.5rem}.failed li{margin:.15rem 0;overflow-wrap:anywhere}
.tables{width:100%;font-variant-numeric:tabular-nums}
.tables th,.tables td{padding:.2rem .5rem;border-bottom:1px solid var(--line);text-align:left;
vertical-align:top;overflow-wrap:anywhere}
.tables th{background:var(--panel);white-space:nowrap}
.tables td:not(:nth-child(2)){white-space:nowrap}
.tables tr.stopped td{background:var(--failure)}
.mark.other{color:var(--unnamed-text);border:1px solid var(--unnamed-text)}
)";

// Each digest covers the full text of one element, so a page with added rules must pass the joined
// style sheet, in the order written, not its parts.
std::string pageContentPolicy(std::string_view styleSheet, std::string_view script) {
  // An empty script gives 'none', which forbids scripts outright. The single quotes belong to the
  // policy's syntax.
  const std::string scripts = script.empty() ? "'none'" : "'sha256-" + sha256Base64(script) + "'";
  // base-uri and form-action do not fall back to default-src, so they are spelled out.
  return "default-src 'none'; style-src 'sha256-" + sha256Base64(styleSheet) + "'; script-src " +
         scripts + "; base-uri 'none'; form-action 'none'";
}

}  // namespace darvelo
