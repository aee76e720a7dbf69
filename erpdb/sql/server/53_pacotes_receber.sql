-- The ERP's server packages of titles receivable, banks and collection on a PostgreSQL server (the
-- same rules as the embedded database's): the title number and our-number, complementary and
-- substitute titles, rights of collection instructions and settlement kinds, cheques, clients,
-- remittances, the credit bureau's slips, the business-day due date and the descriptive functions of
-- KOLVA_FIN. A number or a row that a desk reads to write from it is locked first, so two desks never
-- give the same our-number or settle the same title twice.

CREATE SCHEMA IF NOT EXISTS kolva_fin$pkg_instrucao_cobranca;
CREATE SCHEMA IF NOT EXISTS kolva_fin$pkg_tipo_baixa;
CREATE SCHEMA IF NOT EXISTS kolva_fin$pkg_cheque_pre;
CREATE SCHEMA IF NOT EXISTS kolva_fin$pkg_cliente;
CREATE SCHEMA IF NOT EXISTS kolva_fin$pkg_remessa;
CREATE SCHEMA IF NOT EXISTS kolva_fin$pkg_serasa_pefin_item;
CREATE SCHEMA IF NOT EXISTS kolva_fin$pkg_financeiro;

-- The server's own errors for the user (ORA-20001 unless told).
CREATE OR REPLACE FUNCTION kolva.__recusa(p_texto text, p_codigo integer DEFAULT 20001) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION USING MESSAGE = 'ORA-' || CAST(p_codigo AS text) || ': ' || p_texto;
END $$;

-- A key as the user reads it ("12", not "12.0").
CREATE OR REPLACE FUNCTION kolva.__numero(p_valor numeric) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT CAST(trim_scale(p_valor) AS text) $$;

-- 1 when no user list restricts a kind, or the session user is on it.
CREATE OR REPLACE FUNCTION kolva.__liberado_para_usuario(p_usuarios bigint, p_do_usuario bigint) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN coalesce(p_usuarios, 0) = 0 OR p_do_usuario > 0 THEN 1 ELSE 0 END $$;

-- Number, separator and the instalment in the format; an empty separator or format takes the
-- company's own (financial parameters), else "-" and "00". The format's zeros are the least digits.
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_receber.formatanumerotituloreceber(p_empresa numeric, p_numero text, p_parcela numeric,
                                                                                 p_separador text, p_formato text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
  separador text := nullif(p_separador, '');
  formato text := nullif(p_formato, '');
  p record;
  digitos text;
BEGIN
  IF p_parcela IS NULL THEN RETURN nullif(trim(p_numero), ''); END IF;
  IF separador IS NULL OR formato IS NULL THEN
    SELECT nullif(x.separador_sufixo_parcela, '') separador, nullif(x.formato_sufixo_parcela, '') formato INTO p
      FROM kolva_fin.parametros x WHERE x.codigo_empresa = p_empresa;
    separador := coalesce(separador, p.separador, '-');
    formato := coalesce(formato, p.formato, '00');
  END IF;
  digitos := CAST(abs(round(p_parcela)) AS text);
  RETURN coalesce(trim(p_numero), '') || separador || CASE WHEN p_parcela < 0 THEN '-' ELSE '' END
         || lpad(digitos, greatest(length(digitos), length(formato) - length(replace(formato, '0', ''))), '0');
END $$;

-- Gives a title its bank number (our-number) when it has none ("." or empty): the next number of
-- the collecting account (the title's own, else the bank's default account) when the bank numbers
-- per account (TIPO_NUMERACAO_BOLETO "C"), else of the bank; never below the account's first number.
-- A number past the range's end is still given: the slip's range check tells the user.
CREATE OR REPLACE PROCEDURE kolva_fin$pkg_titulo_receber.geranossonumero(p_sequencial_titulo_receber numeric)
LANGUAGE plpgsql AS $$
DECLARE
  t record;
  b record;
  c record;
  v_banco numeric;
  v_conta numeric;
  v_do_banco boolean;
  v_proximo numeric;
BEGIN
  SELECT x.numero_titulo_banco, x.codigo_banco, x.sequencial_conta_corrente,
         (SELECT e.codigo_banco FROM kolva_fin.especie_cobranca e WHERE e.id_especie_cobranca = x.id_especie_cobranca) banco_especie
    INTO t FROM kolva_fin.titulo_receber x WHERE x.sequencial_titulo_receber = p_sequencial_titulo_receber FOR UPDATE;
  IF NOT FOUND THEN
    PERFORM kolva.__recusa('Título a receber ' || coalesce(kolva.__numero(p_sequencial_titulo_receber), '') || ' não encontrado.');
  END IF;
  IF coalesce(trim(t.numero_titulo_banco), '') NOT IN ('', '.') THEN RETURN; END IF;
  v_banco := coalesce(t.codigo_banco, t.banco_especie);
  IF v_banco IS NULL THEN
    PERFORM kolva.__recusa('O título ' || kolva.__numero(p_sequencial_titulo_receber) || ' não tem banco de cobrança.');
  END IF;
  SELECT x.tipo_numeracao_boleto, x.numero_boleto, x.sequencial_conta_corrente INTO b
    FROM kolva_fin.banco x WHERE x.codigo_banco = v_banco FOR UPDATE;
  IF NOT FOUND THEN PERFORM kolva.__recusa('Banco ' || kolva.__numero(v_banco) || ' não cadastrado.'); END IF;
  v_conta := coalesce(t.sequencial_conta_corrente, b.sequencial_conta_corrente);
  v_do_banco := b.tipo_numeracao_boleto IS DISTINCT FROM 'C';
  SELECT x.numero_boleto, x.nosso_numero_ini INTO c FROM kolva_fin.conta_corrente x WHERE x.sequencial_conta_corrente = v_conta FOR UPDATE;
  IF NOT FOUND AND NOT v_do_banco THEN
    PERFORM kolva.__recusa('O título ' || kolva.__numero(p_sequencial_titulo_receber) || ' não tem conta corrente de cobrança.');
  END IF;
  v_proximo := trunc(greatest(coalesce(CASE WHEN v_do_banco THEN b.numero_boleto ELSE c.numero_boleto END, 0) + 1, coalesce(c.nosso_numero_ini, 1)));
  IF v_do_banco THEN
    UPDATE kolva_fin.banco SET numero_boleto = v_proximo WHERE codigo_banco = v_banco;
  ELSE
    UPDATE kolva_fin.conta_corrente SET numero_boleto = v_proximo WHERE sequencial_conta_corrente = v_conta;
  END IF;
  UPDATE kolva_fin.titulo_receber SET numero_titulo_banco = CAST(v_proximo AS text), codigo_banco = coalesce(codigo_banco, v_banco)
   WHERE sequencial_titulo_receber = p_sequencial_titulo_receber;
END $$;

-- A new title born of the source's slip, for what the source still has to receive: the value option
-- "VT" takes the updated value, "VA" the open one (both at today). "C" complements a partly received
-- source, "S" substitutes it; either way the conversion that links them settles the source for its
-- open amount, so the remaining value is owed once, on the new title, which is linked as the
-- destination of the conversion (ORIGEM "B"). Its fine and daily interest follow the source's: a
-- percentage as it is, an amount in proportion to the new title's value.
CREATE OR REPLACE PROCEDURE kolva_fin$pkg_titulo_receber.gera_titulo_complementar(
  p_sequencial_titulo_receber numeric, p_numero_titulo text, p_codigo_empenho numeric, p_sequencial_especie_titulo numeric,
  p_codigo_banco numeric, p_sequencial_conta_corrente numeric, p_data_vencimento timestamp, p_origem_processo text, p_opcao_valor text)
LANGUAGE plpgsql AS $$
DECLARE
  t record;
  v_hoje timestamp := kolva_fin$pkg_titulo_receber.hoje();
  v_valor numeric;
  v_multa numeric;
  v_mora numeric;
  v_novo numeric;
  v_conversao numeric;
BEGIN
  SELECT x.data_baixa, x.valor, x.multa, x.mora_diaria INTO t
    FROM kolva_fin.titulo_receber x WHERE x.sequencial_titulo_receber = p_sequencial_titulo_receber FOR UPDATE;
  IF NOT FOUND THEN
    PERFORM kolva.__recusa('Título a receber ' || coalesce(kolva.__numero(p_sequencial_titulo_receber), '') || ' não encontrado.');
  END IF;
  IF t.data_baixa IS NOT NULL THEN
    PERFORM kolva.__recusa('O título ' || kolva.__numero(p_sequencial_titulo_receber) || ' já está liquidado.');
  END IF;
  v_valor := round(kolva_fin$pkg_titulo_receber.valor(CASE WHEN upper(trim(p_opcao_valor)) = 'VT' THEN 'U' ELSE 'A' END,
                                                      p_sequencial_titulo_receber, v_hoje), 2);
  IF v_valor <= 0 THEN
    PERFORM kolva.__recusa('Não há valor a gerar para o título ' || kolva.__numero(p_sequencial_titulo_receber) || '.');
  END IF;
  v_multa := CASE WHEN kolva_fin$pkg_titulo_receber.calculo('CALCULO_MULTA') = 'METODO_C' AND coalesce(t.valor, 0) > 0
                THEN round(t.multa * v_valor / t.valor, 4) ELSE t.multa END;
  v_mora := CASE WHEN kolva_fin$pkg_titulo_receber.calculo('CALCULO_MORA') <> 'METODO_C' AND coalesce(t.valor, 0) > 0
               THEN round(t.mora_diaria * v_valor / t.valor, 4) ELSE t.mora_diaria END;
  v_novo := nextval('kolva_fin.sq_titulo_receber');
  INSERT INTO kolva_fin.titulo_receber (sequencial_titulo_receber, numero_titulo, codigo_empresa, codigo_empresa_local, codigo_cliente,
         codigo_cliente_emitente, codigo_representante, codigo_empenho, codigo_objeto_custo, sequencial_especie_titulo, id_especie_cobranca,
         codigo_indice, data_emissao, data_vencimento_original, data_vencimento, valor, multa, mora_diaria, desconto, abatimento, despesas,
         valor_recebido, origem, manual, codigo_banco, sequencial_conta_corrente, banco_correspondente, seq_conta_correspondente,
         situacao_aprovacao, valor_fechamento_cambio, numero_titulo_banco)
  SELECT v_novo, p_numero_titulo, x.codigo_empresa, x.codigo_empresa_local, x.codigo_cliente, x.codigo_cliente_emitente, x.codigo_representante,
         coalesce(p_codigo_empenho, x.codigo_empenho), x.codigo_objeto_custo, x.sequencial_especie_titulo,
         coalesce(p_sequencial_especie_titulo, x.id_especie_cobranca), x.codigo_indice, v_hoje,
         date_trunc('day', coalesce(p_data_vencimento, v_hoje)), date_trunc('day', coalesce(p_data_vencimento, v_hoje)), v_valor, v_multa, v_mora,
         0, 0, 0, 0, 'O', 0, coalesce(p_codigo_banco, x.codigo_banco), coalesce(p_sequencial_conta_corrente, x.sequencial_conta_corrente),
         x.banco_correspondente, x.seq_conta_correspondente, 'A', x.valor_fechamento_cambio, '.'
    FROM kolva_fin.titulo_receber x WHERE x.sequencial_titulo_receber = p_sequencial_titulo_receber;
  v_conversao := nextval('kolva_fin.sq_conversao_titulo_receber');
  INSERT INTO kolva_fin.conversao_titulo_receber (sequencial_conversao, data, codigo_cliente)
  SELECT v_conversao, v_hoje, x.codigo_cliente FROM kolva_fin.titulo_receber x WHERE x.sequencial_titulo_receber = p_sequencial_titulo_receber;
  INSERT INTO kolva_fin.item_conversao_receber (sequencial_item_conversao, sequencial_conversao, sequencial_titulo_origem,
                                                sequencial_titulo_destino, origem)
  VALUES (nextval('kolva_fin.sq_item_conversao_receber'), v_conversao, p_sequencial_titulo_receber, NULL,
          CASE WHEN upper(trim(p_origem_processo)) = 'C' THEN 'C' ELSE 'S' END),
         (nextval('kolva_fin.sq_item_conversao_receber'), v_conversao, NULL, v_novo, 'B');
END $$;

-- Undoes the complementary or substitute titles of a source title: the conversions that link them
-- go (the database then re-opens the source and deletes the new titles); refused once a new title's
-- slip was printed.
CREATE OR REPLACE PROCEDURE kolva_fin$pkg_titulo_receber.exclui_titulo_complementar(p_sequencial_titulo_receber numeric)
LANGUAGE plpgsql AS $$
DECLARE c numeric;
BEGIN
  FOR c IN SELECT DISTINCT i.sequencial_conversao FROM kolva_fin.item_conversao_receber i
            WHERE i.sequencial_titulo_origem = p_sequencial_titulo_receber
              AND EXISTS (SELECT 1 FROM kolva_fin.item_conversao_receber d WHERE d.sequencial_conversao = i.sequencial_conversao AND d.origem = 'B')
  LOOP
    IF EXISTS (SELECT 1 FROM kolva_fin.titulo_receber_boleto b, kolva_fin.item_conversao_receber d
                WHERE b.sequencial_titulo_receber = d.sequencial_titulo_destino AND d.sequencial_conversao = c) THEN
      PERFORM kolva.__recusa('Operação não permitida o boleto já foi impresso!');
    END IF;
    DELETE FROM kolva_fin.item_conversao_receber WHERE sequencial_conversao = c;
    DELETE FROM kolva_fin.conversao_titulo_receber WHERE sequencial_conversao = c;
  END LOOP;
END $$;

-- 1 when the title carries an instruction that withdraws it from the bank.
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_receber.possui_retirada_banco(p_sequencial_titulo_receber numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM kolva_fin.instrucao_titulo i, kolva_fin.instrucao_cobranca c
                            WHERE c.codigo_instrucao_cobranca = i.codigo_instrucao_cobranca AND c.retirada_banco = 1
                              AND i.sequencial_titulo_receber = p_sequencial_titulo_receber) THEN 1 ELSE 0 END
$$;

-- The accounting transaction of the title's settlement kind, or of the first kind of that letter.
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_receber.codigo_transacao(p_sequencial_titulo_receber numeric, p_tipo text) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT min(x.id_transacao_liquidacao) FROM kolva_fin.transacao_tipo_baixa x, kolva_fin.tipo_baixa b
   WHERE b.codigo_tipo_baixa = x.codigo_tipo_baixa AND b.tipo = p_tipo
     AND (b.codigo_tipo_baixa = (SELECT t.codigo_tipo_baixa FROM kolva_fin.titulo_receber t
                                  WHERE t.sequencial_titulo_receber = p_sequencial_titulo_receber)
          OR NOT EXISTS (SELECT 1 FROM kolva_fin.titulo_receber t, kolva_fin.tipo_baixa tb
                          WHERE tb.codigo_tipo_baixa = t.codigo_tipo_baixa AND tb.tipo = p_tipo
                            AND t.sequencial_titulo_receber = p_sequencial_titulo_receber))
$$;

-- Rights of collection instructions (the kinds the session may not give are the setting
-- kolva.instrucoes_negadas, ",1,2,") and of settlement kinds: 0 for none.
CREATE OR REPLACE FUNCTION kolva_fin$pkg_instrucao_cobranca.permissao_usuario(p_codigo numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN p_codigo IS NULL THEN 0
              WHEN position(',' || kolva.__numero(trunc(p_codigo)) || ',' IN kolva$pkg_kolva.setting('kolva.instrucoes_negadas', '')) > 0 THEN 0
              ELSE (SELECT kolva.__liberado_para_usuario(count(*), count(*) FILTER (WHERE upper(u.usuario) = upper(kolva_fin.__usuario())))
                      FROM kolva_fin.instrucao_cobranca_usuario u WHERE u.codigo_instrucao_cobranca = p_codigo) END
$$;
CREATE OR REPLACE FUNCTION kolva_fin$pkg_tipo_baixa.permissao_usuario(p_codigo numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN p_codigo IS NULL THEN 0
              ELSE (SELECT kolva.__liberado_para_usuario(count(*), count(*) FILTER (WHERE upper(u.usuario) = upper(kolva_fin.__usuario())))
                      FROM kolva_fin.tipo_baixa_usuario u WHERE u.codigo_tipo_baixa = p_codigo) END
$$;
-- An account may take a kind's receipts when the kind lists no accounts or lists it.
CREATE OR REPLACE FUNCTION kolva_fin$pkg_tipo_baixa.permissao_conta_corrente(p_codigo numeric, p_conta numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN p_codigo IS NULL OR p_conta IS NULL THEN 0
              ELSE (SELECT kolva.__liberado_para_usuario(count(*), count(*) FILTER (WHERE c.sequencial_conta_corrente = p_conta))
                      FROM kolva_fin.tipo_baixa_conta_corrente c WHERE c.codigo_tipo_baixa = p_codigo) END
$$;

-- A cheque is open until its due date (today when no base date is given), and again once it came
-- back unpaid.
CREATE OR REPLACE FUNCTION kolva_fin$pkg_cheque_pre.valor_aberto(p_sequencial_cheque_pre numeric, p_data timestamp) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT coalesce((SELECT CASE WHEN c.data_devolucao IS NOT NULL OR c.vencimento IS NULL
                                    OR date_trunc('day', c.vencimento) >= date_trunc('day', coalesce(p_data, kolva_fin$pkg_titulo_receber.hoje()))
                               THEN round(coalesce(c.valor, 0), 2) ELSE 0 END
                     FROM kolva_fin.cheque_pre c WHERE c.sequencial_cheque_pre = p_sequencial_cheque_pre), 0)
$$;
CREATE OR REPLACE FUNCTION kolva_fin$pkg_cheque_pre.valor_aberto(p_sequencial_cheque_pre numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$ SELECT kolva_fin$pkg_cheque_pre.valor_aberto(p_sequencial_cheque_pre, NULL) $$;

-- Cancels the receipts paid with a cheque (the titles are open again) and deletes the cheque; a
-- cheque sent to custody stays.
CREATE OR REPLACE PROCEDURE kolva_fin$pkg_cheque_pre.excluir(p_sequencial_cheque_pre numeric)
LANGUAGE plpgsql AS $$
DECLARE v_recebimentos numeric[];
BEGIN
  PERFORM 1 FROM kolva_fin.cheque_pre WHERE sequencial_cheque_pre = p_sequencial_cheque_pre FOR UPDATE;
  IF EXISTS (SELECT 1 FROM kolva_fin.custodia_cheque_item WHERE sequencial_cheque_pre = p_sequencial_cheque_pre) THEN
    PERFORM kolva.__recusa('O cheque ' || kolva.__numero(p_sequencial_cheque_pre) || ' está em custódia e não pode ser excluído.');
  END IF;
  -- the links go first: a receipt is deleted only once nothing refers to it any more
  SELECT array_agg(l.id_recebimento_titulo_cheque) INTO v_recebimentos
    FROM kolva_fin.link_recebimento_cheque l WHERE l.sequencial_cheque_pre = p_sequencial_cheque_pre;
  DELETE FROM kolva_fin.link_recebimento_cheque
   WHERE sequencial_cheque_pre = p_sequencial_cheque_pre OR id_recebimento_titulo_cheque = ANY (v_recebimentos);
  DELETE FROM kolva_fin.recebimento_titulo_cheque WHERE id_recebimento_titulo_cheque = ANY (v_recebimentos);
  DELETE FROM kolva_fin.cheque_pre WHERE sequencial_cheque_pre = p_sequencial_cheque_pre;
END $$;

-- The value of a client's orders not yet invoiced nor cancelled in a company, the order being typed
-- left out (0 when the sales schema cannot say).
CREATE OR REPLACE FUNCTION kolva_fin$pkg_cliente.pedidos_pendentes(p_cliente numeric, p_empresa numeric, p_pedido numeric) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE v numeric;
BEGIN
  EXECUTE 'SELECT coalesce(sum(i.quantidade * i.valor_unitario), 0) FROM kolva_ven.pedido p, kolva_ven.item_pedido i
            WHERE i.sequencial_pedido = p.sequencial_pedido AND p.codigo_cliente = $1 AND p.codigo_empresa = $2
              AND p.sequencial_pedido <> coalesce($3, 0) AND coalesce(p.situacao, ''A'') NOT IN (''F'', ''C'')'
    INTO v USING p_cliente, p_empresa, p_pedido;
  RETURN v;
EXCEPTION WHEN undefined_table OR undefined_column THEN
  RETURN 0;
END $$;

-- The beneficiary code of a bank's files: its digits, padded with zeros to the bank's width.
CREATE OR REPLACE FUNCTION kolva_fin$pkg_remessa.formata_codigo_cedente(p_banco numeric, p_codigo text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(lpad(d, greatest(length(d), CASE trunc(coalesce(p_banco, 0)) WHEN 1 THEN 8 WHEN 33 THEN 8 WHEN 104 THEN 8 WHEN 237 THEN 8
                                                                       WHEN 341 THEN 6 WHEN 756 THEN 7 ELSE 0 END), '0'), '')
    FROM (SELECT regexp_replace(coalesce(p_codigo, ''), '[^0-9]', '', 'g') d) x
$$;

-- A temporary title for the slip of a credit-bureau item (once: an item that has one keeps it).
CREATE OR REPLACE FUNCTION kolva_fin$pkg_serasa_pefin_item.gera_boleto_pefin(p_id_serasa_pefin_item numeric) RETURNS numeric
LANGUAGE plpgsql AS $$
DECLARE
  i record;
  novo numeric;
BEGIN
  SELECT x.sequencial_titulo_gerado, x.codigo_empresa, x.codigo_cliente, x.data_emissao, x.data_vencimento, x.valor_boleto,
         x.id_especie_cobranca, x.numero_titulo
    INTO i FROM kolva_fin.serasa_pefin_item x WHERE x.id_serasa_pefin_item = p_id_serasa_pefin_item FOR UPDATE;
  IF NOT FOUND THEN
    PERFORM kolva.__recusa('Item ' || coalesce(kolva.__numero(p_id_serasa_pefin_item), '') || ' da negativação não encontrado.');
  END IF;
  IF i.sequencial_titulo_gerado IS NOT NULL THEN RETURN i.sequencial_titulo_gerado; END IF;
  novo := nextval('kolva_fin.sq_titulo_receber');
  INSERT INTO kolva_fin.titulo_receber (sequencial_titulo_receber, numero_titulo, codigo_empresa, codigo_empresa_local, codigo_cliente,
         id_especie_cobranca, codigo_indice, data_emissao, data_vencimento_original, data_vencimento, valor, multa, mora_diaria, desconto,
         abatimento, despesas, valor_recebido, origem, manual, situacao_aprovacao, numero_titulo_banco)
  VALUES (novo, coalesce(nullif(i.numero_titulo, ''), 'PEFIN-' || kolva.__numero(p_id_serasa_pefin_item)), i.codigo_empresa, i.codigo_empresa,
          i.codigo_cliente, i.id_especie_cobranca, 1, coalesce(date_trunc('day', i.data_emissao), kolva_fin$pkg_titulo_receber.hoje()),
          date_trunc('day', i.data_vencimento), date_trunc('day', i.data_vencimento), i.valor_boleto, 0, 0, 0, 0, 0, 0, 'D', 0, 'A', '.');
  UPDATE kolva_fin.serasa_pefin_item SET sequencial_titulo_gerado = novo WHERE id_serasa_pefin_item = p_id_serasa_pefin_item;
  RETURN novo;
END $$;

-- The business-day due date: a due date on a Saturday or Sunday moves to the Monday after.
CREATE OR REPLACE FUNCTION kolva_fin$pkg_financeiro.vencimento_prorrogado(p_empresa numeric, p_data timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$
  SELECT date_trunc('day', p_data) + CASE extract(isodow FROM p_data) WHEN 6 THEN interval '2 days' WHEN 7 THEN interval '1 day'
                                                                      ELSE interval '0' END
$$;

-- Who a title receivable is of: its client's name, else its commitment's description.
CREATE OR REPLACE FUNCTION kolva_fin.descricao_titulo_receber(p_sequencial_titulo_receber numeric) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT coalesce(c.razao_social, e.descricao) FROM kolva_fin.titulo_receber t
    LEFT JOIN kolva_fin.cliente c ON c.codigo_cliente = t.codigo_cliente
    LEFT JOIN kolva_ger.empenho e ON e.codigo_empenho = t.codigo_empenho
   WHERE t.sequencial_titulo_receber = p_sequencial_titulo_receber
$$;
CREATE OR REPLACE FUNCTION kolva_fin.descricao_representante(p_codigo_representante numeric) RETURNS text
LANGUAGE sql STABLE AS $$ SELECT razao_social FROM kolva_fin.representante WHERE codigo_representante = p_codigo_representante $$;

-- The instalment of a title's number: the digits after the company's separator (the last one),
-- three wide; "001" when there are none.
CREATE OR REPLACE FUNCTION kolva_fin.parcela(p_sequencial_titulo_receber numeric) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT lpad(right(coalesce(nullif(regexp_replace(CASE WHEN strpos(n, s) > 0 THEN reverse(split_part(reverse(n), reverse(s), 1)) ELSE '' END,
                                                   '[^0-9]', '', 'g'), ''), '1'), 3), 3, '0')
    FROM (SELECT coalesce(t.numero_titulo, '') n, coalesce(nullif(p.separador_sufixo_parcela, ''), '-') s
            FROM kolva_fin.titulo_receber t LEFT JOIN kolva_fin.parametros p ON p.codigo_empresa = t.codigo_empresa
           WHERE t.sequencial_titulo_receber = p_sequencial_titulo_receber) x
$$;

-- The portfolio that collects a title now: its collection species' portfolio.
CREATE OR REPLACE FUNCTION kolva_fin.carteira_atual(p_sequencial_titulo_receber numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT e.codigo_carteira FROM kolva_fin.titulo_receber t, kolva_fin.especie_cobranca e
   WHERE e.id_especie_cobranca = t.id_especie_cobranca AND t.sequencial_titulo_receber = p_sequencial_titulo_receber
$$;

-- The title's value converted at a date: the amount at the index rate of that date (the exchange
-- closing when the index has no rate) plus the recorded exchange gain or loss.
CREATE OR REPLACE FUNCTION kolva_fin.valor_titulo_lucro_perda(p_sequencial_titulo_receber numeric, p_data timestamp) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT round(coalesce(t.valor, 0) * coalesce(nullif(kolva_fin.valor_indice(t.codigo_indice, p_data), 0),
                                                  nullif(t.valor_fechamento_cambio, 0), 1) + coalesce(t.valor_lucro_perda, 0), 2)
    FROM kolva_fin.titulo_receber t WHERE t.sequencial_titulo_receber = p_sequencial_titulo_receber
$$;
