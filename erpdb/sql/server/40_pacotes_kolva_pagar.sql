-- More of the ERP's server packages on a PostgreSQL server (see 00_pacotes.sql), made after the
-- schema scripts (their SQL bodies read tables that must exist): the session's
-- language settings, error texts, document texts, ledger accounts and the value functions of
-- titles payable.

CREATE SCHEMA IF NOT EXISTS kolva_fis;
CREATE SCHEMA IF NOT EXISTS kolva$pkg_erro;
CREATE SCHEMA IF NOT EXISTS kolva_fis$pkg_conta_contabil;
CREATE SCHEMA IF NOT EXISTS kolva_fin$pkg_titulo_pagar;

-- The session's language settings as the ERP uses them (the engine's own settings of the session).
CREATE OR REPLACE PROCEDURE kolva.set_nls_parameters()
LANGUAGE sql AS $$
  SELECT set_config('kolva.nls_numeric', ',.', false), set_config('kolva.nls_date_format', 'DD/MM/YYYY', false),
         set_config('kolva.nls_language', 'BRAZILIAN PORTUGUESE', false)
$$;

-- The user text for a raw database error text: the server's own message (ORA-20000..20999) as it
-- stands, a constraint's text of KOLVA.MENSAGEM_ERRO, or a Portuguese text for the common errors.
CREATE OR REPLACE FUNCTION kolva$pkg_erro.mensagem_erro(p_texto text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
  m text[];
  codigo integer;
  texto text;
  nome text;
  propria text;
  coluna text;
  interno text;
  limite text[];
BEGIN
  m := regexp_match(p_texto, 'ORA-([0-9]{5}):\s*(.*)$');
  IF m IS NULL THEN RETURN nullif(trim(p_texto), ''); END IF;
  codigo := CAST(m[1] AS integer);
  -- the text of this error alone, without the lines of the calls that raised it
  texto := trim(regexp_replace(m[2], '\s*ORA-[0-9]{5}:.*$', ''));
  IF codigo BETWEEN 20000 AND 20999 THEN RETURN nullif(texto, ''); END IF;
  IF codigo = 604 THEN
    -- a fault inside a statement the server ran for this one: the inner error, told as it is told
    -- alone; what has no text of its own is said plainly
    interno := CASE WHEN strpos(m[2], ':') > 0 THEN trim(substr(m[2], strpos(m[2], ':') + 1)) ELSE '' END;
    IF interno ~ 'ORA-[0-9]{5}:' THEN RETURN kolva$pkg_erro.mensagem_erro(interno); END IF;
    RETURN 'Erro no banco de dados: ' || coalesce(nullif(interno, ''), texto)
           || '. Tente novamente; se o erro continuar, informe o suporte técnico.';
  END IF;
  IF codigo = 12899 THEN
    limite := regexp_match(texto, 'column (\S+) \(actual: (\d+), maximum: (\d+)\)');
    IF limite IS NULL THEN RETURN 'Valor maior que o tamanho permitido para o campo.'; END IF;
    RETURN 'Valor maior que o tamanho permitido para o campo ' || replace(regexp_replace(limite[1], '^.*\.', ''), '"', '')
           || ': no máximo ' || limite[3] || ' caracteres (foram ' || limite[2] || '). Encurte o texto.';
  END IF;
  IF codigo IN (1, 2290, 2291, 2292) THEN
    nome := replace((regexp_match(texto, '\(([A-Za-z0-9_$#".]+)\)'))[1], '"', '');
    IF nome IS NOT NULL THEN
      SELECT e.mensagem INTO propria FROM kolva.mensagem_erro e
       WHERE upper(e.nome_constraint) IN (upper(nome), upper(regexp_replace(nome, '^.*\.', ''))) LIMIT 1;
    END IF;
    IF coalesce(propria, '') <> '' THEN RETURN propria; END IF;
    RETURN CASE codigo
             WHEN 1 THEN 'Registro já cadastrado.'
             WHEN 2292 THEN 'O registro não pode ser excluído ou alterado: existem registros que dependem dele.'
             WHEN 2291 THEN 'O registro informado não existe no cadastro relacionado.'
             ELSE 'Valor não permitido para o registro.' END;
  END IF;
  IF codigo IN (1400, 1407) THEN
    coluna := (regexp_match(texto, '\("?[^"()]*"?\."?[^"()]*"?\."?([^"()]+)"?\)'))[1];
    IF coluna IS NULL THEN RETURN 'Campo obrigatório não informado.'; END IF;
    RETURN 'Campo obrigatório não informado: ' || coluna || '.';
  END IF;
  RETURN CASE codigo
           WHEN 1438 THEN 'Valor numérico maior que o permitido para o campo.'
           WHEN 1722 THEN 'Número inválido.'
           WHEN 54 THEN CASE WHEN texto LIKE '%the database is locked%'
                             THEN 'O banco de dados está em uso por outra estação, que ainda não terminou de gravar. '
                                  || 'Nada foi gravado: aguarde um momento e tente novamente.'
                             ELSE 'Este registro está em uso por outra estação, que o está alterando agora. '
                                  || 'Nada foi gravado: aguarde um momento e tente novamente.' END
           ELSE nullif(trim(p_texto), '') END;
END $$;

-- Document texts: the digits of a text; a company's tax number "99.999.999/9999-99" and a person's
-- "999.999.999-99", padded with zeros on the left (a longer number stays as typed); an identity card
-- "99.999.999-9" or a state registration in its state's layout, "ISENTO" as it stands. An empty
-- result is a null.
CREATE OR REPLACE FUNCTION kolva.so_numero(p_texto text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT nullif(regexp_replace(p_texto, '[^0-9]', '', 'g'), '') $$;

CREATE OR REPLACE FUNCTION kolva.__mascara(p_digitos text, p_mascara text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  saida text := '';
  k integer := 1;
  c text;
BEGIN
  IF p_digitos IS NULL OR length(p_digitos) <> length(p_mascara) - length(replace(p_mascara, '9', '')) THEN
    RETURN p_digitos;
  END IF;
  FOREACH c IN ARRAY regexp_split_to_array(p_mascara, '') LOOP
    IF c = '9' THEN
      saida := saida || substr(p_digitos, k, 1);
      k := k + 1;
    ELSE
      saida := saida || c;
    END IF;
  END LOOP;
  RETURN saida;
END $$;

CREATE OR REPLACE FUNCTION kolva.__documento(p_texto text, p_tamanho integer, p_mascara text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN kolva.so_numero(p_texto) IS NULL THEN NULL
              WHEN length(kolva.so_numero(p_texto)) > p_tamanho THEN nullif(trim(p_texto), '')
              ELSE kolva.__mascara(lpad(kolva.so_numero(p_texto), p_tamanho, '0'), p_mascara) END
$$;

CREATE OR REPLACE FUNCTION kolva.formata_cnpj(p_cnpj text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT kolva.__documento(p_cnpj, 14, '99.999.999/9999-99') $$;
CREATE OR REPLACE FUNCTION kolva.formata_cpf(p_cpf text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT kolva.__documento(p_cpf, 11, '999.999.999-99') $$;
-- A document given as a number is formatted by its digits, as the server reads a number for a text.
CREATE OR REPLACE FUNCTION kolva.formata_cnpj(p_cnpj numeric) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT kolva.formata_cnpj(CAST(p_cnpj AS text)) $$;
CREATE OR REPLACE FUNCTION kolva.formata_cpf(p_cpf numeric) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT kolva.formata_cpf(CAST(p_cpf AS text)) $$;

CREATE OR REPLACE FUNCTION kolva.formata_rg_inscricao(p_documento text, p_tipo_pessoa text, p_uf text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  digitado text := trim(p_documento);
  sinais text;
  digitos text;
BEGIN
  IF coalesce(digitado, '') = '' THEN RETURN NULL; END IF;
  IF upper(digitado) = 'ISENTO' THEN RETURN 'ISENTO'; END IF;
  IF upper(trim(coalesce(p_tipo_pessoa, ''))) <> 'J' THEN
    sinais := regexp_replace(upper(digitado), '[^0-9X]', '', 'g');
    IF length(sinais) = 9 AND position('X' IN left(sinais, 8)) = 0 THEN
      RETURN substr(sinais, 1, 2) || '.' || substr(sinais, 3, 3) || '.' || substr(sinais, 6, 3) || '-' || substr(sinais, 9, 1);
    END IF;
    RETURN digitado;
  END IF;
  digitos := coalesce(kolva.so_numero(digitado), '');
  RETURN nullif(CASE upper(trim(coalesce(p_uf, '')))
                  WHEN 'SP' THEN kolva.__mascara(digitos, '999.999.999.999')
                  WHEN 'MG' THEN kolva.__mascara(digitos, '999.999.999/9999')
                  WHEN 'PR' THEN kolva.__mascara(digitos, '99999999-99')
                  WHEN 'RS' THEN kolva.__mascara(digitos, '999/9999999')
                  WHEN 'SC' THEN kolva.__mascara(digitos, '999.999.999')
                  WHEN 'RJ' THEN kolva.__mascara(digitos, '99.999.99-9')
                  ELSE digitos END, '');
END $$;

-- Ledger accounts: 1 when the account has accounts below it.
CREATE OR REPLACE FUNCTION kolva_fis$pkg_conta_contabil.possui_filhos(p_conta numeric) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
BEGIN
  IF p_conta IS NULL THEN RETURN 0; END IF;
  RETURN CASE WHEN EXISTS (SELECT 1 FROM kolva_fis.conta_contabil WHERE codigo_conta_contabil_pai = p_conta) THEN 1 ELSE 0 END;
END $$;

-- Titles payable. Settled up to a day, in a currency (the title's when none): the direct payments,
-- each in its own currency at its own rate (national into foreign: divided by it; foreign into
-- national: multiplied), plus the invoice payments less the reversals when the title's currency is
-- asked; each counts its gross, the part of the title it paid (its net when it has none). Open = amount - rebate - paid while unsettled (at a base date: 0 when settled by then, else
-- less what was settled up to that day); updated = open + VALOR_JUROS past the due date.
-- The direct payments of a title up to `ate` in the currency `alvo`, plus its invoice payments less
-- the reversals when that is the title's own currency (indice), rounded to cents.
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_pagar.__liquidado(p_titulo numeric, ate timestamp, alvo numeric, indice numeric,
                                                                nacional numeric, faturas numeric, estornos numeric) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
  p record;
  moeda numeric;
  total numeric := 0;
BEGIN
  FOR p IN SELECT coalesce(g.valor_bruto, g.valor_liquido) valor_liquido, g.moeda_pagamento, g.valor_cotacao FROM kolva_fin.pagamento_titulo g
            WHERE g.sequencial_titulo_pagar = p_titulo AND g.data_pagamento <= ate LOOP
    moeda := coalesce(p.moeda_pagamento, indice);
    IF moeda IS NOT DISTINCT FROM alvo THEN
      total := total + coalesce(p.valor_liquido, 0);
    ELSIF coalesce(p.valor_cotacao, 0) > 0 AND moeda IS NOT DISTINCT FROM nacional THEN
      total := total + coalesce(p.valor_liquido, 0) / p.valor_cotacao;
    ELSIF coalesce(p.valor_cotacao, 0) > 0 AND alvo IS NOT DISTINCT FROM nacional THEN
      total := total + coalesce(p.valor_liquido, 0) * p.valor_cotacao;
    END IF;
  END LOOP;
  IF alvo IS NOT DISTINCT FROM indice THEN
    total := total + coalesce(faturas, 0) - coalesce(estornos, 0);
  END IF;
  RETURN round(total, 2);
END $$;

-- A title's values at a base date: {settled in its own currency up to the base (today without one),
-- open, updated, its currency}; null when there is no such title. A list asks for the three on every
-- row, one call at a time: the first call for a title reads it with the titles of its block (the 32
-- keys of key div 32) in one query and keeps the block in a setting of the connection (one of 512,
-- by the block's number) as "<snapshot>|<block>|<base>;{title 0};{title 1};...;{title 31}" (an
-- absent key is empty) for the next calls of the statement (__lembrados reads them). Kept only while
-- this transaction has written nothing, as kolva.__guarda keeps. A key that is no whole number, or a
-- base date other than the kept block's, is read alone and not kept.
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_pagar.__valores(p_titulo numeric, p_base timestamp) RETURNS numeric[]
LANGUAGE plpgsql STABLE
-- one plan for every block: planning the query anew for each block costs more than reading it
SET plan_cache_mode = force_generic_plan AS $$
DECLARE
  ate timestamp := date_trunc('day', coalesce(p_base, CAST(statement_timestamp() AS timestamp))) + interval '1 day' - interval '1 second';
  dia timestamp := date_trunc('day', p_base);
  nome text;
  cabeca text;
  kept text;
  de numeric;
  quantos integer;
  posicao integer;
  registros text[];
BEGIN
  IF p_titulo IS NULL THEN RETURN NULL; END IF;
  SELECT b.nome, b.cabeca, b.de, b.quantos, b.posicao INTO nome, cabeca, de, quantos, posicao
    FROM kolva.__bloco_de_valores('kolva.valores_pagar_', p_titulo, coalesce(CAST(p_base AS text), '')) b;
  SELECT array_agg(coalesce(CAST(v.valores AS text), '') ORDER BY i) INTO registros
    FROM generate_series(0, quantos - 1) i
    LEFT JOIN (
      -- (each step fenced: the planner would copy the sums and the walk into every use)
      SELECT z.chave, ARRAY[z.liquidado, z.aberto,
                            CASE WHEN z.aberto <= 0 THEN 0
                                 WHEN p_base IS NOT NULL AND z.vencimento IS NOT NULL AND dia > z.vencimento THEN round(z.aberto + z.juros, 2)
                                 ELSE z.aberto END, z.indice] valores
        FROM (SELECT y.*, CASE WHEN p_base IS NULL THEN CASE WHEN y.baixa IS NULL THEN round(greatest(0, y.valor - y.abatimento - y.pago), 2) ELSE 0 END
                               WHEN y.baixa IS NOT NULL AND y.baixa <= dia THEN 0
                               ELSE round(greatest(0, y.valor - y.abatimento - y.liquidado), 2) END aberto
                FROM (SELECT t.*,
                             -- the direct payments are walked only when the title has some
                             CASE WHEN t.pagamentos
                                  THEN kolva_fin$pkg_titulo_pagar.__liquidado(t.chave, ate, t.indice, t.indice, t.nacional, t.faturas, t.estornos)
                                  ELSE round(coalesce(t.faturas, 0) - coalesce(t.estornos, 0), 2) END liquidado
                        FROM (SELECT x.sequencial_titulo_pagar chave, x.codigo_indice indice, coalesce(x.valor, 0) valor,
                                     coalesce(x.valor_pago, 0) pago, date_trunc('day', x.data_baixa) baixa, coalesce(x.abatimento, 0) abatimento,
                                     date_trunc('day', x.data_vencimento) vencimento, coalesce(x.valor_juros, 0) juros,
                                     (SELECT c.moeda_nacional FROM kolva.config_kolva c LIMIT 1) nacional,
                                     (SELECT sum(coalesce(pf.valor_bruto, pf.valor_liquido)) FROM kolva_fin.pagamento_fatura pf
                                       WHERE pf.sequencial_titulo_pagar = x.sequencial_titulo_pagar AND pf.data <= ate) faturas,
                                     (SELECT sum(coalesce(et.valor_bruto, et.valor_liquido)) FROM kolva_fin.estorno_pagamento_titulo et, kolva_fin.estorno_pagamento e
                                       WHERE e.id_estorno_pagamento = et.id_estorno_pagamento AND et.sequencial_titulo_pagar = x.sequencial_titulo_pagar
                                         AND e.data_estorno <= ate) estornos,
                                     EXISTS (SELECT 1 FROM kolva_fin.pagamento_titulo g
                                              WHERE g.sequencial_titulo_pagar = x.sequencial_titulo_pagar AND g.data_pagamento <= ate) pagamentos
                                FROM kolva_fin.titulo_pagar x
                               WHERE x.sequencial_titulo_pagar >= de AND x.sequencial_titulo_pagar <= de + quantos - 1
                              OFFSET 0) t
                      OFFSET 0) y) z
      ) v ON v.chave = de + i;
  IF nome IS NOT NULL THEN
    kept := set_config(nome, cabeca || coalesce(CAST(p_base AS text), '') || ';' || array_to_string(registros, ';'), false);
  END IF;
  RETURN CAST(nullif(registros[posicao], '') AS numeric[]);
END $$;
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_pagar.__lembrados(p_titulo numeric, p_base timestamp) RETURNS numeric[]
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN p_titulo >= 0 AND p_titulo = pg_catalog.trunc(p_titulo) AND pg_current_xact_id_if_assigned() IS NULL
               AND starts_with(current_setting('kolva.valores_pagar_' OPERATOR(pg_catalog.||)
                                               CAST(pg_catalog.mod(pg_catalog.div(p_titulo, 32), 512) AS text), true),
                               CAST(pg_current_snapshot() AS text) OPERATOR(pg_catalog.||) '|' OPERATOR(pg_catalog.||)
                               CAST(pg_catalog.div(p_titulo, 32) AS text) OPERATOR(pg_catalog.||) '|' OPERATOR(pg_catalog.||)
                               coalesce(CAST(p_base AS text), '') OPERATOR(pg_catalog.||) ';')
              THEN CAST(nullif(split_part(current_setting('kolva.valores_pagar_' OPERATOR(pg_catalog.||)
                                                          CAST(pg_catalog.mod(pg_catalog.div(p_titulo, 32), 512) AS text), true),
                                          ';', CAST(pg_catalog.mod(p_titulo, 32) AS integer) + 2), '') AS numeric[])
              ELSE kolva_fin$pkg_titulo_pagar.__valores(p_titulo, p_base) END
$$;

-- A list asks for several values of each title: the engine reads the title's record once a row
-- (__linha: the kept block's entry of the title, fresh, whatever the block's base date, as __valores
-- gives it, with that base's epoch fifth; null when no fresh block holds the title) and each call of
-- a member takes its value from it (<member>__da_linha, the record first and then the member's own
-- arguments); without a record, or at another base than the record's, a value is read as the member
-- reads it (the first such read keeps the block at its own base date).
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_pagar.__linha(p_titulo numeric) RETURNS numeric[]
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN p_titulo IS NULL THEN NULL
              WHEN p_titulo >= 0 AND p_titulo = pg_catalog.trunc(p_titulo) AND pg_current_xact_id_if_assigned() IS NULL
               AND starts_with(current_setting('kolva.valores_pagar_' OPERATOR(pg_catalog.||)
                                               CAST(pg_catalog.mod(pg_catalog.div(p_titulo, 32), 512) AS text), true),
                               CAST(pg_current_snapshot() AS text) OPERATOR(pg_catalog.||) '|' OPERATOR(pg_catalog.||)
                               CAST(pg_catalog.div(p_titulo, 32) AS text) OPERATOR(pg_catalog.||) '|')
              THEN coalesce(CAST(nullif(split_part(current_setting('kolva.valores_pagar_' OPERATOR(pg_catalog.||)
                                                                   CAST(pg_catalog.mod(pg_catalog.div(p_titulo, 32), 512) AS text), true),
                                                   ';', CAST(pg_catalog.mod(p_titulo, 32) AS integer) + 2), '') AS numeric[]),
                            CAST(ARRAY[NULL, NULL, NULL, NULL] AS numeric[]))
                   OPERATOR(pg_catalog.||)
                   extract(epoch FROM CAST(nullif(split_part(split_part(current_setting('kolva.valores_pagar_' OPERATOR(pg_catalog.||)
                                                                                        CAST(pg_catalog.mod(pg_catalog.div(p_titulo, 32), 512) AS text), true),
                                                                        ';', 1), '|', 3), '') AS timestamp))
              END
$$;
-- The title's values from its record when the record is at that base, else as __lembrados reads them.
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_pagar.__da_linha(p_linha numeric[], p_titulo numeric, p_base timestamp) RETURNS numeric[]
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN p_linha IS NOT NULL AND p_linha[5] IS NOT DISTINCT FROM extract(epoch FROM p_base) THEN nullif(p_linha[1:4], CAST(ARRAY[NULL, NULL, NULL, NULL] AS numeric[]))
              ELSE kolva_fin$pkg_titulo_pagar.__lembrados(p_titulo, p_base) END
$$;

-- Titles payable. Settled up to a day, in a currency (the title's when none): the direct payments,
-- each in its own currency at its own rate (national into foreign: divided by it; foreign into
-- national: multiplied), plus the invoice payments less the reversals when the title's currency is
-- asked; each counts its gross (its net when it has none). Open = amount - rebate - paid while unsettled (at a base date: 0 when settled by then, else
-- less what was settled up to that day); updated = open + VALOR_JUROS past the due date.
-- (v: the title's values at the day, __valores)
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_pagar.__liquidado_na_moeda(p_titulo numeric, p_data timestamp, p_moeda numeric, v numeric[])
RETURNS numeric LANGUAGE plpgsql STABLE AS $$
BEGIN
  IF v IS NULL THEN RETURN 0; END IF;
  IF p_moeda IS NULL OR p_moeda = v[4] THEN RETURN v[1]; END IF;
  -- in another currency than the title's
  RETURN kolva_fin$pkg_titulo_pagar.__liquidado(
    p_titulo, date_trunc('day', coalesce(p_data, CAST(statement_timestamp() AS timestamp))) + interval '1 day' - interval '1 second',
    p_moeda, v[4], (SELECT c.moeda_nacional FROM kolva.config_kolva c LIMIT 1), NULL, NULL);
END $$;
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_pagar.valor_liquidado(p_titulo numeric, p_data timestamp, p_moeda numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN p_titulo IS NULL THEN 0
              ELSE kolva_fin$pkg_titulo_pagar.__liquidado_na_moeda(p_titulo, p_data, p_moeda, kolva_fin$pkg_titulo_pagar.__lembrados(p_titulo, p_data)) END
$$;
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_pagar.valor_liquidado(p_titulo numeric, p_data timestamp) RETURNS numeric
LANGUAGE sql STABLE AS $$ SELECT kolva_fin$pkg_titulo_pagar.valor_liquidado(p_titulo, p_data, NULL) $$;
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_pagar.valor_liquidado__da_linha(p_linha numeric[], p_titulo numeric, p_data timestamp,
                                                                              p_moeda numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN p_titulo IS NULL THEN 0
              ELSE kolva_fin$pkg_titulo_pagar.__liquidado_na_moeda(p_titulo, p_data, p_moeda,
                                                                  kolva_fin$pkg_titulo_pagar.__da_linha(p_linha, p_titulo, p_data)) END
$$;
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_pagar.valor_liquidado__da_linha(p_linha numeric[], p_titulo numeric, p_data timestamp) RETURNS numeric
LANGUAGE sql STABLE AS $$ SELECT kolva_fin$pkg_titulo_pagar.valor_liquidado__da_linha(p_linha, p_titulo, p_data, NULL) $$;

CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_pagar.valor_aberto(p_titulo numeric, p_base timestamp) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN p_titulo IS NULL THEN 0 ELSE coalesce((kolva_fin$pkg_titulo_pagar.__lembrados(p_titulo, p_base))[2], 0) END
$$;
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_pagar.valor_aberto(p_titulo numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$ SELECT kolva_fin$pkg_titulo_pagar.valor_aberto(p_titulo, NULL) $$;
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_pagar.valor_aberto__da_linha(p_linha numeric[], p_titulo numeric, p_base timestamp) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN p_titulo IS NULL THEN 0 ELSE coalesce((kolva_fin$pkg_titulo_pagar.__da_linha(p_linha, p_titulo, p_base))[2], 0) END
$$;
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_pagar.valor_aberto__da_linha(p_linha numeric[], p_titulo numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$ SELECT kolva_fin$pkg_titulo_pagar.valor_aberto__da_linha(p_linha, p_titulo, NULL) $$;

CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_pagar.valor_atualizado(p_titulo numeric, p_base timestamp) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN p_titulo IS NULL THEN 0 ELSE coalesce((kolva_fin$pkg_titulo_pagar.__lembrados(p_titulo, p_base))[3], 0) END
$$;
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_pagar.valor_atualizado(p_titulo numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT kolva_fin$pkg_titulo_pagar.valor_atualizado(p_titulo, date_trunc('day', CAST(statement_timestamp() AS timestamp)))
$$;
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_pagar.valor_atualizado__da_linha(p_linha numeric[], p_titulo numeric, p_base timestamp)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN p_titulo IS NULL THEN 0 ELSE coalesce((kolva_fin$pkg_titulo_pagar.__da_linha(p_linha, p_titulo, p_base))[3], 0) END
$$;
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_pagar.valor_atualizado__da_linha(p_linha numeric[], p_titulo numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT kolva_fin$pkg_titulo_pagar.valor_atualizado__da_linha(p_linha, p_titulo, date_trunc('day', CAST(statement_timestamp() AS timestamp)))
$$;

CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_pagar.valor_pago(p_titulo numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT coalesce(round((SELECT coalesce(valor_pago, 0) FROM kolva_fin.titulo_pagar WHERE sequencial_titulo_pagar = p_titulo), 2), 0)
$$;

-- The day of the latest payment of a title (null without one).
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_pagar.data_pagamento(p_titulo numeric) RETURNS timestamp
LANGUAGE sql STABLE AS $$
  SELECT max(d) FROM (SELECT date_trunc('day', data_pagamento) d FROM kolva_fin.pagamento_titulo WHERE sequencial_titulo_pagar = p_titulo
                      UNION ALL SELECT date_trunc('day', data) FROM kolva_fin.pagamento_fatura WHERE sequencial_titulo_pagar = p_titulo) x
$$;

-- 1 when the short due date of the title was released for the user, else 0.
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_pagar.liberacaovencimentopagar(p_empresa numeric, p_fornecedor numeric, p_numero text,
                                                                             p_usuario text, p_data timestamp) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM kolva_fin.liberacao_vencimento_pagar
                            WHERE codigo_empresa = p_empresa AND codigo_fornecedor = p_fornecedor AND numero_titulo = p_numero
                              AND upper(usuario_liberado) = upper(p_usuario) AND date_trunc('day', data_vencimento) = date_trunc('day', p_data))
              THEN 1 ELSE 0 END
$$;

-- The index's value on a date: 1 for the national currency (or no index); else the latest movement
-- on or before the day (the server's day when none is given); null when there is none.
-- (the reading: the national currency, kept as "<snapshot>||<code>" for the statement, see
-- kolva.__guarda; a list asks for several rates on every row, so the rates read are kept too, as
-- "<snapshot>|;<index>@<day>=<value>;..." for the last few (index, day) read under that snapshot)
CREATE OR REPLACE FUNCTION kolva_fin.__valor_indice_lido(p_codigo_indice numeric, p_data timestamp) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
  dia timestamp := date_trunc('day', coalesce(p_data, CAST(statement_timestamp() AS timestamp)));
  chave text := ';' || CAST(p_codigo_indice AS text) || '@' || CAST(dia AS text) || '=';
  lidas text := current_setting('kolva.cotacoes', true);
  foto text;
  nacional numeric;
  guardado text;
  v numeric;
BEGIN
  IF p_codigo_indice IS NULL THEN RETURN 1; END IF;
  IF pg_current_xact_id_if_assigned() IS NULL THEN
    foto := CAST(pg_current_snapshot() AS text);
    IF split_part(lidas, '|', 1) = foto AND strpos(lidas, chave) > 0 THEN
      RETURN CAST(nullif(split_part(split_part(lidas, chave, 2), ';', 1), '') AS numeric);
    END IF;
  END IF;
  nacional := (SELECT c.moeda_nacional FROM kolva.config_kolva c LIMIT 1);
  guardado := kolva.__guarda('kolva.moeda_nacional', '', coalesce(CAST(nacional AS text), ''));
  IF p_codigo_indice = nacional THEN RETURN 1; END IF;
  SELECT m.valor INTO v FROM kolva_fin.movimento_indice m
   WHERE m.codigo_indice = p_codigo_indice AND m.data <= dia + interval '1 day' - interval '1 second'
   ORDER BY m.data DESC LIMIT 1;
  IF foto IS NOT NULL THEN
    -- a new snapshot, or more rates than a list needs, start the kept ones afresh
    IF split_part(lidas, '|', 1) <> foto OR length(lidas) > 4000 THEN lidas := foto || '|'; END IF;
    lidas := set_config('kolva.cotacoes', lidas || chave || coalesce(CAST(v AS text), '') || ';', false);
  END IF;
  RETURN v;
END $$;
CREATE OR REPLACE FUNCTION kolva_fin.valor_indice(p_codigo_indice numeric, p_data timestamp) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN p_codigo_indice IS NULL THEN 1
              -- the kept national currency, compared whole with what this snapshot keeps for this code (a
              -- code written otherwise, as 1.0, takes the reading)
              WHEN pg_current_xact_id_if_assigned() IS NULL
               AND current_setting('kolva.moeda_nacional', true)
                   = CAST(pg_current_snapshot() AS text) OPERATOR(pg_catalog.||) '||' OPERATOR(pg_catalog.||) CAST(p_codigo_indice AS text) THEN 1
              ELSE kolva_fin.__valor_indice_lido(p_codigo_indice, p_data) END
$$;
