// Results as the title is typed, from the same answers the server renders
// into the page: without this script the form and the links still work.
'use strict';

(function () {
  const box = document.getElementById('q');
  const form = document.getElementById('search');
  if (!box || !form) return;
  const acrossScripts = document.getElementById('fj');
  const initials = document.getElementById('py');
  const status = document.getElementById('status');
  const list = document.getElementById('results');
  const pages = document.getElementById('pages');
  const perPage = 20;
  let pending = null;
  let timer = 0;

  function address(base, page) {
    let text = base + '?q=' + encodeURIComponent(box.value);
    if (acrossScripts.checked) text += '&fj=1';
    if (initials.checked) text += '&py=1';
    if (page > 1) text += '&page=' + page;
    return text;
  }

  function element(name, className, text) {
    const made = document.createElement(name);
    if (className) made.className = className;
    if (text !== undefined) made.textContent = text;
    return made;
  }

  function fields(book) {
    const dl = element('dl');
    for (const [name, value] of [['著译者', book.author], ['出版处', book.publisher],
                                 ['书架名称', book.shelf], ['图书编号', book.number]]) {
      const row = element('div');
      row.append(element('dt', '', name), element('dd', '', value));
      dl.append(row);
    }
    return dl;
  }

  // The same classes the server's own pages give each state.
  const STATE_KINDS = {'在架': 'shelf', '借出': 'out', '预约保留': 'held', '丢失': 'lost'};

  function state(book) {
    const p = element('p');
    const kind = STATE_KINDS[book.state] || 'lost';
    p.append(element('span', 'state ' + kind,
                     book.due ? book.state + '，应还日期 ' + book.due : book.state));
    if (book.copies > 1)
      p.append(' ', element('span', 'copies',
                            '共 ' + book.copies + ' 册，在架 ' + book.onShelf + ' 册'));
    return p;
  }

  function pageLink(rel, text, page) {
    const link = element('a', '', text);
    link.rel = rel;
    link.href = address('/', page);
    link.dataset.page = page;
    return link;
  }

  function show(answer) {
    if (!box.value) status.textContent = '输入书名中的字，即可查到图书在不在架上。';
    else if (answer.total === 0) status.textContent = '没有书名含“' + box.value + '”的图书。';
    else status.textContent = '共 ' + answer.total + ' 本，第 ' + answer.page + ' / ' + answer.pages + ' 页';
    list.replaceChildren();
    list.start = (answer.page - 1) * perPage + 1;
    for (const book of answer.books) {
      const item = element('li');
      const heading = element('h2');
      const link = element('a', '', book.title || '（无书名）');
      link.href = '/book/' + encodeURIComponent(book.number);
      heading.append(link);
      item.append(heading, fields(book), state(book));
      list.append(item);
    }
    pages.replaceChildren();
    if (answer.page > 1) pages.append(pageLink('prev', '上一页', answer.page - 1));
    if (answer.page < answer.pages) pages.append(pageLink('next', '下一页', answer.page + 1));
    history.replaceState(null, '', address('/', answer.page));
  }

  async function load(page) {
    if (pending) pending.abort();
    pending = new AbortController();
    try {
      const reply = await fetch(address('/api/search', page), {signal: pending.signal});
      if (!reply.ok) return;
      show(await reply.json());
    } catch (error) {
      if (error.name !== 'AbortError') status.textContent = '暂时无法连接图书馆，请稍后再试。';
    }
  }

  function typed() {
    clearTimeout(timer);
    timer = setTimeout(() => load(1), 120);
  }

  box.addEventListener('input', typed);
  acrossScripts.addEventListener('change', () => load(1));
  initials.addEventListener('change', () => load(1));
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    clearTimeout(timer);
    load(1);
  });
  pages.addEventListener('click', (event) => {
    const link = event.target.closest('a[data-page]');
    if (!link) return;
    event.preventDefault();
    load(Number(link.dataset.page)).then(() => {
      // The keyboard goes on from the new page's first book.
      const first = list.querySelector('a');
      if (first) first.focus();
    });
  });
  // Links rendered by the server page through the same script.
  for (const link of pages.querySelectorAll('a')) {
    const page = new URL(link.href).searchParams.get('page');
    link.dataset.page = page || '1';
  }
})();
